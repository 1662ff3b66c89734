#pragma once
// Plays speech samples on the desktop's sound output, without waiting. With no
// sound device the samples are dropped in silence.

#include "platform/speech/SpeechAudio.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

class QAudioSink;

namespace platform
{

// Where finished speech goes; tests put a recording one in its place.
class CSpeechAudioOut
{
  public:
    virtual ~CSpeechAudioOut() = default;
    virtual void Play(const CSpeechAudio& audio) = 0;
    virtual void Stop() = 0;
};

class CPcmPlayer : public CSpeechAudioOut
{
  public:
    CPcmPlayer();
    ~CPcmPlayer() override;
    CPcmPlayer(const CPcmPlayer&) = delete;
    CPcmPlayer& operator=(const CPcmPlayer&) = delete;

    // Stops what is playing and plays the audio.
    void Play(const CSpeechAudio& audio) override;
    void Stop() override;

  private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink; // reads m_buffer, so it goes first
};

} // namespace platform
