#include "platform/gui/PcmPlayer.h"

#include "platform/gui/SoundModule.h"

namespace platform
{

CPcmPlayer::CPcmPlayer() = default;

CPcmPlayer::~CPcmPlayer() = default;

void CPcmPlayer::Stop()
{
    if (m_pOut)
        m_pOut->Stop();
}

void CPcmPlayer::Play(const CSpeechAudio& audio)
{
    if (!m_bOpened)
    {
        m_bOpened = true;
        m_pOut = MakeModuleSpeechOut();
    }
    if (m_pOut)
        m_pOut->Play(audio);
}

} // namespace platform
