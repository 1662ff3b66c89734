#include "platform/gui/Sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace platform
{

namespace
{

class QtSoundPlayer : public CSoundPlayer
{
  public:
    void Stop() override
    {
        if (m_effect)
            m_effect->stop();
    }

    void Play(const QString& path) override
    {
        if (!QFileInfo(path).isFile())
        {
            QApplication::beep();
            return;
        }
        // One effect object, made on first use: building it costs nothing
        // noticeable, and playing never blocks.
        if (!m_effect)
            m_effect = std::make_unique<QSoundEffect>();
        const QUrl url = QUrl::fromLocalFile(path);
        if (m_effect->source() != url)
            m_effect->setSource(url);
        m_effect->play();
    }

  private:
    std::unique_ptr<QSoundEffect> m_effect;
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
    SetSoundPlayer(std::make_unique<QtSoundPlayer>());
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
