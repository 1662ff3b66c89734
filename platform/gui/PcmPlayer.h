#pragma once
// Plays speech samples on the desktop's sound output, without waiting. With no
// sound device the samples are dropped in silence.

#include "platform/speech/SpeechAudio.h"

#include <memory>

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

// The sound module's player (SoundModule.h), made at the first speech; without
// the module, silence.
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
    std::unique_ptr<CSpeechAudioOut> m_pOut;
    bool m_bOpened = false; // the module has been asked for m_pOut
};

} // namespace platform
