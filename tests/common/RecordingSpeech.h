#pragma once
// A speech engine for tests: records each utterance as "VOICE: WORD WORD" and
// its rate instead of speaking, and counts the stops.

#include "platform/gui/Speech.h"

#include <QList>
#include <QStringList>

class RecordingSpeech : public platform::CSpeechEngine
{
  public:
    void Stop() override { ++stops; }
    void Say(const platform::CUtterance& utterance) override
    {
        said << utterance.voice + ": " + utterance.words.join(' ');
        rates << utterance.rate;
    }
    void Clear()
    {
        said.clear();
        rates.clear();
        stops = 0;
    }
    QStringList said;
    QList<int> rates;
    int stops = 0;
};
