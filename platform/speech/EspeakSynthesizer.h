#pragma once
// Turns a word into speech samples with espeak-ng, in memory: nothing is
// played here. espeak-ng keeps its state in globals and cannot be started
// again once ended, so it is loaded once, on first use, for the rest of the
// program, and synthesisers take turns with it.

#include "platform/speech/SpeechAudio.h"

#include <functional>
#include <string>

namespace platform
{

class CEspeakSynthesizer
{
  public:
    // Opens the espeak-ng library and loads its data if no synthesiser has
    // yet; without either the synthesiser is unavailable and says nothing.
    CEspeakSynthesizer();

    bool IsAvailable() const { return m_sampleRate > 0; }
    int GetSampleRate() const { return m_sampleRate; }

    // Appends the UTF-8 `text` spoken by `voice` (an espeak-ng voice name such
    // as "nb") at `rate` words a minute to `audio`. False when the voice is not
    // installed, synthesis fails or `cancelled` turned true on the way; the
    // audio may then hold part of the text.
    bool Synthesize(const std::string& text, const std::string& voice, int rate, CSpeechAudio& audio,
                    const std::function<bool()>& cancelled = {});

  private:
    int m_sampleRate = 0;
};

} // namespace platform
