#pragma once
// Turns a word into speech samples with espeak-ng, in memory: nothing is
// played here. espeak-ng keeps its state in globals and cannot be started
// again once ended, so it is loaded once, on first use, for the rest of the
// program, and synthesisers take turns with it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform
{

// Mono 16-bit speech.
struct CSpeechAudio
{
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

class CEspeakSynthesizer
{
  public:
    // Loads espeak-ng's data if no synthesiser has yet; without it the
    // synthesiser is unavailable and says nothing.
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

// Appends `milliseconds` of silence.
void AppendSilence(CSpeechAudio& audio, int milliseconds);

} // namespace platform
