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

std::unique_ptr<CSoundPlayer>& Player()
{
    static std::unique_ptr<CSoundPlayer> player = std::make_unique<QtSoundPlayer>();
    return player;
}

} // namespace

CSoundPlayer& Sound()
{
    return *Player();
}

void SetSoundPlayer(std::unique_ptr<CSoundPlayer> player)
{
    Player() = std::move(player);
}

void PlaySoundFile(const QString& path)
{
    Sound().Stop();
    Sound().Play(path);
}

} // namespace platform
