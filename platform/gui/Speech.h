#pragma once
// Speech: the program says the words of the pictures and the names of people,
// in the voice of a language. A new utterance stops the one before; speaking
// never waits. Without a voice for the language, without a sound device, or
// with speech turned off, the program stays silent.

#include "platform/settings/SpeechSettings.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// Words to say one after the other, with a short pause between them.
struct CUtterance
{
    QStringList words;
    QString voice; // an espeak-ng voice name, such as "nb"
    int rate = CSpeechSettings::kDefaultRate;
    // Told on the window thread the index of each word as it begins to be
    // heard, then -1 when the last has been heard; not told after a stop.
    std::function<void(int)> onWord = nullptr;
};

class CSpeechEngine
{
  public:
    virtual ~CSpeechEngine() = default;
    virtual void Stop() = 0;
    // Stops what is being said and says the utterance.
    virtual void Say(const CUtterance& utterance) = 0;
};

// The engine in use: the one installed last, or a silent one when none is.
CSpeechEngine& Speech();
// Installs an engine (tests install a recording one); null goes back to silence.
void SetSpeechEngine(std::unique_ptr<CSpeechEngine> engine);

// The settings every later utterance follows.
const CSpeechSettings& GetSpeechSettings();
void SetSpeechSettings(const CSpeechSettings& settings);

// Says the words (Windows-1252) in the voice of the named language. Nothing is
// said, and what was being said stops, when speech is off, the language has no
// voice or there are no words.
void SayWords(const std::vector<std::string>& words, const std::string& languageName);
void StopSpeaking();
// The same for words already in Qt's text (a letter's words, emoji among
// them), with `onWord` following them as they are heard (CUtterance).
void SayText(const QStringList& words, const std::string& languageName, std::function<void(int)> onWord);

// The program's speech for the length of the application: reads the settings
// file and speaks through espeak-ng and the desktop's sound output. Qt's audio
// objects must end before the QApplication does, so the program makes this
// after the application object and it ends first.
class CSpeechOutput
{
  public:
    CSpeechOutput();
    ~CSpeechOutput();
    CSpeechOutput(const CSpeechOutput&) = delete;
    CSpeechOutput& operator=(const CSpeechOutput&) = delete;
};

} // namespace platform
