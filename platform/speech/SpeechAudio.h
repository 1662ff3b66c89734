#pragma once
// Speech as samples: what the synthesiser makes and the player plays.

#include <cstdint>
#include <vector>

namespace platform
{

// Mono 16-bit speech.
struct CSpeechAudio
{
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

// Appends `milliseconds` of silence.
void AppendSilence(CSpeechAudio& audio, int milliseconds);

} // namespace platform
