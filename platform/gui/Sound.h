#pragma once
// Sounds: stop what is playing, then play a .wav file without waiting. A file
// that cannot be played gives the desktop's alert sound and nothing else.

#include <QString>
#include <memory>

namespace platform
{

class CSoundPlayer
{
  public:
    virtual ~CSoundPlayer() = default;
    virtual void Stop() = 0;
    virtual void Play(const QString& path) = 0;
};

// The player the program uses; tests install a recording one.
CSoundPlayer& Sound();
void SetSoundPlayer(std::unique_ptr<CSoundPlayer> player);

// Stops any sound, then plays the file.
void PlaySoundFile(const QString& path);

} // namespace platform
