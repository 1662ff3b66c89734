#include "platform/gui/Speech.h"

#include "platform/gui/EspeakSpeech.h"
#include "platform/gui/Text.h"
#include "platform/speech/Voices.h"

namespace platform
{

namespace
{

class SilentEngine : public CSpeechEngine
{
  public:
    void Stop() override {}
    void Say(const CUtterance&) override {}
};

std::unique_ptr<CSpeechEngine>& Installed()
{
    static std::unique_ptr<CSpeechEngine> engine;
    return engine;
}

CSpeechSettings& Settings()
{
    static CSpeechSettings settings;
    return settings;
}

} // namespace

CSpeechEngine& Speech()
{
    static SilentEngine silent;
    CSpeechEngine* engine = Installed().get();
    return engine != nullptr ? *engine : silent;
}

void SetSpeechEngine(std::unique_ptr<CSpeechEngine> engine)
{
    Installed() = std::move(engine);
}

const CSpeechSettings& GetSpeechSettings()
{
    return Settings();
}

void SetSpeechSettings(const CSpeechSettings& settings)
{
    Settings() = settings;
    if (!settings.enabled)
        StopSpeaking();
}

void SayWords(const std::vector<std::string>& words, const std::string& languageName)
{
    const QString voice = QString::fromStdString(VoiceForLanguage(languageName));
    if (!Settings().enabled || voice.isEmpty() || words.empty())
    {
        StopSpeaking();
        return;
    }
    CUtterance utterance{{}, voice, Settings().rate};
    for (const std::string& word : words)
        utterance.words << FromCp1252(word);
    Speech().Say(utterance);
}

void SayText(const QStringList& words, const std::string& languageName, std::function<void(int)> onWord)
{
    const QString voice = QString::fromStdString(VoiceForLanguage(languageName));
    if (!Settings().enabled || voice.isEmpty() || words.empty())
    {
        StopSpeaking();
        return;
    }
    Speech().Say(CUtterance{words, voice, Settings().rate, std::move(onWord)});
}

void StopSpeaking()
{
    Speech().Stop();
}

CSpeechOutput::CSpeechOutput()
{
    SetSpeechSettings(LoadSpeechSettings(SpeechSettingsReadPath()));
    SetSpeechEngine(std::make_unique<CEspeakSpeech>());
}

CSpeechOutput::~CSpeechOutput()
{
    SetSpeechEngine(nullptr);
}

} // namespace platform
