#include "platform/gui/EspeakSpeech.h"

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
    {
        std::lock_guard lock(m_mutex);
        job.generation = m_generation;
        m_pending = std::move(job);
    }
    m_wake.notify_one();
}

bool CEspeakSpeech::Make(CEspeakSynthesizer& synthesizer, const CJob& job, CSpeechAudio& audio) const
{
    const std::function<bool()> cancelled = [this, &job] { return m_quit || m_generation != job.generation; };
    audio.sampleRate = synthesizer.GetSampleRate();
    for (std::size_t i = 0; i < job.words.size(); ++i)
    {
        if (i > 0)
            AppendSilence(audio, kPauseMilliseconds);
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
        if (!Make(*synthesizer, job, audio))
            continue;
        QMetaObject::invokeMethod(
            m_receiver.get(),
            [this, generation = job.generation, audio = std::move(audio)]
            {
                if (generation == m_generation)
                    m_out->Play(audio);
            },
            Qt::QueuedConnection);
    }
}

} // namespace platform
