#include "platform/speech/SpeechAudio.h"

#include <algorithm>

namespace platform
{

void AppendSilence(CSpeechAudio& audio, int milliseconds)
{
    const auto count = static_cast<std::size_t>(std::max(0, milliseconds)) *
                       static_cast<std::size_t>(std::max(0, audio.sampleRate)) / 1000;
    audio.samples.insert(audio.samples.end(), count, 0);
}

} // namespace platform
