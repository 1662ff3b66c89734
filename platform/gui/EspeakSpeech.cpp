#include "platform/gui/EspeakSpeech.h"

#include <QTimer>

namespace platform
{

CEspeakSpeech::CEspeakSpeech(std::unique_ptr<CSpeechAudioOut> out)
    : m_out(std::move(out)), m_receiver(std::make_unique<QObject>()), m_generation(0),
      m_worker([this] { Run(); })
{
}

CEspeakSpeech::~CEspeakSpeech()
{
    // The worker never waits for the window thread, so joining cannot hang;
    // a cancelled synthesis ends at espeak-ng's next buffer.
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_pending.reset();
    }
    m_wake.notify_one();
    m_worker.join();
    // Speech the worker handed over but the window thread has not played yet
    // goes with its receiver.
    m_receiver.reset();
    m_out->Stop();
}

void CEspeakSpeech::Cancel()
{
    ++m_generation;
    m_wordTimers.reset();
    std::lock_guard lock(m_mutex);
    m_pending.reset();
}

void CEspeakSpeech::Stop()
{
    Cancel();
    m_out->Stop();
}

void CEspeakSpeech::Say(const CUtterance& utterance)
{
    Stop();
    CJob job;
    for (const QString& word : utterance.words)
        job.words.push_back(word.toStdString());
    job.voice = utterance.voice.toStdString();
    job.rate = utterance.rate;
    job.onWord = utterance.onWord;
    {
        std::lock_guard lock(m_mutex);
        job.generation = m_generation;
        m_pending = std::move(job);
    }
    m_wake.notify_one();
}

bool CEspeakSpeech::Make(CEspeakSynthesizer& synthesizer, const CJob& job, CSpeechAudio& audio,
                         std::vector<std::size_t>& wordStarts) const
{
    const std::function<bool()> cancelled = [this, &job] { return m_quit || m_generation != job.generation; };
    audio.sampleRate = synthesizer.GetSampleRate();
    for (std::size_t i = 0; i < job.words.size(); ++i)
    {
        if (i > 0)
            AppendSilence(audio, kPauseMilliseconds);
        wordStarts.push_back(audio.samples.size());
        if (!synthesizer.Synthesize(job.words[i], job.voice, job.rate, audio, cancelled))
            return false;
    }
    return !cancelled();
}

void CEspeakSpeech::Run()
{
    // espeak-ng is loaded with the first utterance, here, so that the window never waits for it.
    std::optional<CEspeakSynthesizer> synthesizer;
    for (;;)
    {
        CJob job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pending.has_value(); });
            if (m_quit)
                break;
            job = std::move(*m_pending);
            m_pending.reset();
        }
        if (!synthesizer)
            synthesizer.emplace();
        CSpeechAudio audio;
        std::vector<std::size_t> wordStarts;
        if (!Make(*synthesizer, job, audio, wordStarts))
            continue;
        QMetaObject::invokeMethod(
            m_receiver.get(),
            [this, generation = job.generation, audio = std::move(audio), wordStarts = std::move(wordStarts),
             onWord = std::move(job.onWord)]
            {
                if (generation != m_generation)
                    return;
                m_out->Play(audio);
                if (onWord)
                    FollowWords(onWord, wordStarts, audio);
            },
            Qt::QueuedConnection);
    }
}

void CEspeakSpeech::FollowWords(const std::function<void(int)>& onWord,
                                const std::vector<std::size_t>& wordStarts, const CSpeechAudio& audio)
{
    m_wordTimers = std::make_unique<QObject>();
    if (audio.sampleRate <= 0)
        return;
    const auto milliseconds = [&audio](std::size_t sample)
    { return static_cast<int>(sample * 1000 / static_cast<std::size_t>(audio.sampleRate)); };
    for (std::size_t i = 0; i < wordStarts.size(); ++i)
        QTimer::singleShot(milliseconds(wordStarts[i]), m_wordTimers.get(),
                           [onWord, index = static_cast<int>(i)] { onWord(index); });
    QTimer::singleShot(milliseconds(audio.samples.size()), m_wordTimers.get(), [onWord] { onWord(-1); });
}

} // namespace platform
