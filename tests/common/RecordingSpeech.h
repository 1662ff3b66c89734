#pragma once
// A speech engine for tests: records each utterance as "VOICE: WORD WORD" and
// its rate instead of speaking, and counts the stops.

#include "platform/gui/Speech.h"

#include <QList>
#include <QStringList>

#include <memory>

class RecordingSpeech : public platform::CSpeechEngine
{
  public:
    void Stop() override { ++stops; }
    void Say(const platform::CUtterance& utterance) override
    {
        said << utterance.voice + ": " + utterance.words.join(' ');
        rates << utterance.rate;
        onWord = utterance.onWord;
    }
    // Plays the last utterance's word `index` as if it were heard now (-1: the end).
    void Hear(int index) const
    {
        if (onWord)
            onWord(index);
    }
    void Clear()
    {
        said.clear();
        rates.clear();
        stops = 0;
        onWord = nullptr;
    }
    QStringList said;
    QList<int> rates;
    int stops = 0;
    std::function<void(int)> onWord; // the last utterance's
};

// Makes a recording engine the one in use; the engine lives until another is set.
inline RecordingSpeech* InstallRecordingSpeech()
{
    auto speech = std::make_unique<RecordingSpeech>();
    RecordingSpeech* installed = speech.get();
    platform::SetSpeechEngine(std::move(speech));
    return installed;
}
