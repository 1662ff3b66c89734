#include "platform/gui/Sound.h"

#include "platform/gui/SoundModule.h"

#include <QApplication>
#include <QFileInfo>

namespace platform
{

namespace
{

// Plays through the sound module (SoundModule.h), opened at the first file
// played; without the module, silence.
class ModuleSoundPlayer : public CSoundPlayer
{
  public:
    void Stop() override
    {
        if (m_player)
            m_player->Stop();
    }

    void Play(const QString& path) override
    {
        if (!QFileInfo(path).isFile())
        {
            QApplication::beep();
            return;
        }
        if (!m_bOpened)
        {
            m_bOpened = true;
            m_player = MakeModuleSoundPlayer();
        }
        if (m_player)
            m_player->Play(path);
    }

  private:
    std::unique_ptr<CSoundPlayer> m_player;
    bool m_bOpened = false; // the module has been asked for m_player
};

class SilentPlayer : public CSoundPlayer
{
  public:
    void Stop() override {}
    void Play(const QString&) override {}
};

// Installed players live here until replaced; the silent one needs no owner.
std::unique_ptr<CSoundPlayer>& Installed()
{
    static std::unique_ptr<CSoundPlayer> player;
    return player;
}

} // namespace

CSoundPlayer& Sound()
{
    static SilentPlayer silent;
    CSoundPlayer* player = Installed().get();
    return player != nullptr ? *player : silent;
}

void SetSoundPlayer(std::unique_ptr<CSoundPlayer> player)
{
    Installed() = std::move(player);
}

CSoundOutput::CSoundOutput()
{
    SetSoundPlayer(std::make_unique<ModuleSoundPlayer>());
}

CSoundOutput::~CSoundOutput()
{
    SetSoundPlayer(nullptr);
}

void PlaySoundFile(const QString& path)
{
    Sound().Stop();
    Sound().Play(path);
}

} // namespace platform
