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

// The player in use: the one installed last, or a silent one when none is.
CSoundPlayer& Sound();
// Installs a player (tests install a recording one); null goes back to silence.
void SetSoundPlayer(std::unique_ptr<CSoundPlayer> player);

// The desktop's sound output for the length of the application. Qt's sound
// objects must end before the QApplication does, so the program makes this
// after the application object and it ends first.
class CSoundOutput
{
  public:
    CSoundOutput();
    ~CSoundOutput();
    CSoundOutput(const CSoundOutput&) = delete;
    CSoundOutput& operator=(const CSoundOutput&) = delete;
};

// Stops any sound, then plays the file.
void PlaySoundFile(const QString& path);

} // namespace platform
