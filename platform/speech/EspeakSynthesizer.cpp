#include "platform/speech/EspeakSynthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <mutex>

namespace platform
{

namespace
{

// What one synthesis call collects; espeak-ng hands it back with every event.
struct CCollector
{
    CSpeechAudio* audio = nullptr;
    const std::function<bool()>* cancelled = nullptr;
    bool aborted = false;
};

int CollectSamples(short* wav, int count, espeak_EVENT* events)
{
    auto* collector = events != nullptr ? static_cast<CCollector*>(events->user_data) : nullptr;
    if (collector == nullptr)
        return 1;
    if (*collector->cancelled && (*collector->cancelled)())
    {
        collector->aborted = true;
        return 1;
    }
    if (wav != nullptr && count > 0)
        collector->audio->samples.insert(collector->audio->samples.end(), wav, wav + count);
    return 0;
}

// Only one synthesis at a time: the voice and rate are espeak-ng's globals.
std::mutex& EspeakTurn()
{
    static std::mutex turn;
    return turn;
}

// espeak-ng's sample rate, or 0 when it cannot be loaded.
int LoadEspeak()
{
    static const int sampleRate = []
    {
        // Without its data espeak-ng would end the program; this way it only fails.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0)
            return 0;
        espeak_SetSynthCallback(CollectSamples);
        return rate;
    }();
    return sampleRate;
}

} // namespace

CEspeakSynthesizer::CEspeakSynthesizer() : m_sampleRate(LoadEspeak()) {}

bool CEspeakSynthesizer::Synthesize(const std::string& text, const std::string& voice, int rate,
                                    CSpeechAudio& audio, const std::function<bool()>& cancelled)
{
    std::lock_guard turn(EspeakTurn());
    if (!IsAvailable() || voice.empty() || espeak_SetVoiceByName(voice.c_str()) != EE_OK)
        return false;
    espeak_SetParameter(espeakRATE, std::clamp(rate, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    audio.sampleRate = m_sampleRate;
    CCollector collector{&audio, &cancelled};
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &collector);
    return result == EE_OK && !collector.aborted;
}

} // namespace platform
