#include "platform/gui/PcmPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace platform
{

CPcmPlayer::CPcmPlayer() = default;

CPcmPlayer::~CPcmPlayer()
{
    Stop();
}

void CPcmPlayer::Stop()
{
    if (m_sink)
    {
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
}

void CPcmPlayer::Play(const CSpeechAudio& audio)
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

} // namespace platform
