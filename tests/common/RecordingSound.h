#pragma once
// A sound player for tests: records "stop" and "play NAME.wav" in order
// instead of making a sound.

#include "platform/gui/Sound.h"

#include <QFileInfo>
#include <QStringList>

class RecordingSound : public platform::CSoundPlayer
{
  public:
    void Stop() override { events << "stop"; }
    void Play(const QString& path) override { events << "play " + QFileInfo(path).fileName(); }
    QStringList events;
};
