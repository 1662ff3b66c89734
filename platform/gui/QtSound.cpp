// The sound module (see SoundModule.h): .wav files and speech samples played
// with Qt's multimedia classes. Built as a library of its own, opened at the
// first sound; nothing else in the program links Qt's multimedia libraries.

#include "platform/gui/SoundModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace
{

class QtSoundPlayer : public platform::CSoundPlayer
{
  public:
    void Stop() override
    {
        if (m_effect)
            m_effect->stop();
    }

    void Play(const QString& path) override
    {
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

// Plays speech samples without waiting. With no sound device the samples are dropped in silence.
class QtPcmPlayer : public platform::CSpeechAudioOut
{
  public:
    QtPcmPlayer() = default;
    ~QtPcmPlayer() override { Stop(); }
    QtPcmPlayer(const QtPcmPlayer&) = delete;
    QtPcmPlayer& operator=(const QtPcmPlayer&) = delete;

    void Stop() override
    {
        if (m_sink)
        {
            m_sink->stop();
            m_sink.reset();
        }
        m_buffer.close();
    }

    void Play(const platform::CSpeechAudio& audio) override
    {
        Stop();
        if (audio.samples.empty() || audio.sampleRate <= 0)
            return;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(audio.sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // No device, or one that cannot take speech as it is: silence, not an error box.
        if (device.isNull() || !device.isFormatSupported(format))
            return;
        m_bytes = QByteArray(reinterpret_cast<const char*>(audio.samples.data()),
                             static_cast<qsizetype>(audio.samples.size() * sizeof(audio.samples[0])));
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->start(&m_buffer);
    }

  private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink; // reads m_buffer, so it goes first
};

} // namespace

extern "C" Q_DECL_EXPORT platform::CSoundPlayer* VimloMakeSoundPlayer()
{
    return new QtSoundPlayer;
}

extern "C" Q_DECL_EXPORT platform::CSpeechAudioOut* VimloMakeSpeechOut()
{
    return new QtPcmPlayer;
}
