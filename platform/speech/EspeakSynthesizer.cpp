#include "platform/speech/EspeakSynthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <type_traits>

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

// The few functions of espeak-ng used here. The library is opened when the
// first synthesiser is made, not linked: the program starts without it and its
// sound libraries, and speaks nothing where it is not installed.
struct CEspeakFunctions
{
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_SetParameter) setParameter = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
};

// Opens libespeak-ng and finds its functions; false when either fails.
bool OpenEspeak(CEspeakFunctions& functions)
{
    void* library = dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    const auto find = [library](auto& function, const char* name)
    {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        return function != nullptr;
    };
    if (find(functions.initialize, "espeak_Initialize") &&
        find(functions.setSynthCallback, "espeak_SetSynthCallback") &&
        find(functions.setVoiceByName, "espeak_SetVoiceByName") &&
        find(functions.setParameter, "espeak_SetParameter") && find(functions.synth, "espeak_Synth"))
        return true;
    dlclose(library);
    functions = {};
    return false;
}

// The functions, valid once LoadEspeak has answered a rate above 0.
CEspeakFunctions& Espeak()
{
    static CEspeakFunctions functions;
    return functions;
}

// espeak-ng's sample rate, or 0 when it cannot be loaded.
int LoadEspeak()
{
    static const int sampleRate = []
    {
        CEspeakFunctions& espeak = Espeak();
        if (!OpenEspeak(espeak))
            return 0;
        // Without its data espeak-ng would end the program; this way it only fails.
        const int rate = espeak.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0)
            return 0;
        espeak.setSynthCallback(CollectSamples);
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
    if (!IsAvailable() || voice.empty())
        return false;
    const CEspeakFunctions& espeak = Espeak();
    if (espeak.setVoiceByName(voice.c_str()) != EE_OK)
        return false;
    espeak.setParameter(espeakRATE, std::clamp(rate, espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    audio.sampleRate = m_sampleRate;
    CCollector collector{&audio, &cancelled};
    const espeak_ERROR result = espeak.synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &collector);
    return result == EE_OK && !collector.aborted;
}

} // namespace platform
