#pragma once
// The program's speech engine: espeak-ng on a worker thread of its own, so
// that the window never waits for a voice. Each utterance is made whole, word
// by word with a pause between the words, then played. A new utterance or a
// stop cancels the one being made and silences the one being played.

#include "platform/gui/PcmPlayer.h"
#include "platform/gui/Speech.h"
#include "platform/speech/EspeakSynthesizer.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform
{

class CEspeakSpeech : public CSpeechEngine
{
  public:
    // The pause between two words.
    static constexpr int kPauseMilliseconds = 400;

    // Plays through `out` (the sound device when none is given). Made on the
    // window thread; `out` is used only there.
    explicit CEspeakSpeech(std::unique_ptr<CSpeechAudioOut> out = std::make_unique<CPcmPlayer>());
    ~CEspeakSpeech() override;
    CEspeakSpeech(const CEspeakSpeech&) = delete;
    CEspeakSpeech& operator=(const CEspeakSpeech&) = delete;

    void Stop() override;
    void Say(const CUtterance& utterance) override;

  private:
    struct CJob
    {
        std::vector<std::string> words; // UTF-8
        std::string voice;
        int rate = 0;
        unsigned generation = 0;
        std::function<void(int)> onWord;
    };

    void Run();
    // Makes the audio, noting the sample at which each word begins.
    bool Make(CEspeakSynthesizer& synthesizer, const CJob& job, CSpeechAudio& audio,
              std::vector<std::size_t>& wordStarts) const;
    // Tells the job's listener of each word when its sound begins.
    void FollowWords(const std::function<void(int)>& onWord, const std::vector<std::size_t>& wordStarts,
                     const CSpeechAudio& audio);
    void Cancel();

    std::unique_ptr<CSpeechAudioOut> m_out;
    // Finished speech is handed to the window thread through this object.
    std::unique_ptr<QObject> m_receiver;
    // The timers that follow the words being heard; a stop ends them.
    std::unique_ptr<QObject> m_wordTimers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<CJob> m_pending;      // guarded by m_mutex
    std::atomic<unsigned> m_generation; // the utterance that may still be heard
    std::atomic<bool> m_quit = false;
    std::thread m_worker; // last, so that it starts after everything it uses
};

} // namespace platform
