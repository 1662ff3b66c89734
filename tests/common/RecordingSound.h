#pragma once
// A sound player for tests: records "stop" and "play NAME.wav" in order
// instead of making a sound.

#include "platform/gui/Sound.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

class RecordingSound : public platform::CSoundPlayer
{
  public:
    void Stop() override { events << "stop"; }
    void Play(const QString& path) override { events << "play " + QFileInfo(path).fileName(); }
    QStringList events;
};

// Makes a recording player the one in use; the player lives until another is set.
inline RecordingSound* InstallRecordingSound()
{
    auto sound = std::make_unique<RecordingSound>();
    RecordingSound* installed = sound.get();
    platform::SetSoundPlayer(std::move(sound));
    return installed;
}
