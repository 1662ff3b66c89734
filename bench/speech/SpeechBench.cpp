// Speaking must never hold up the window: asking for an utterance costs the
// window thread a queue entry and a stop, while making the speech is the
// worker's. Asking should cost under a hundredth of making (here, in a debug
// build with sanitizers: about 15 microseconds against 3 milliseconds).
//
//   bench_speech --benchmark_repetitions=5

#include "platform/gui/EspeakSpeech.h"
#include "platform/speech/EspeakSynthesizer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace
{

const QStringList kWords{"hund", "katt", "sol"};

class DiscardingOut : public platform::CSpeechAudioOut
{
  public:
    void Play(const platform::CSpeechAudio&) override {}
    void Stop() override {}
};

// What the window thread pays for each utterance.
void BM_AskToSay(benchmark::State& state)
{
    platform::CEspeakSpeech engine(std::make_unique<DiscardingOut>());
    for (auto _ : state)
        engine.Say({kWords, "nb", 150});
    // Finished speech waits in the event queue; let it go before the next run.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_AskToSay);

// What the worker pays for the same utterance.
void BM_MakeSpeech(benchmark::State& state)
{
    platform::CEspeakSynthesizer synthesizer;
    if (!synthesizer.IsAvailable())
    {
        state.SkipWithError("espeak-ng is not installed");
        return;
    }
    for (auto _ : state)
    {
        platform::CSpeechAudio audio;
        for (const QString& word : kWords)
            synthesizer.Synthesize(word.toStdString(), "nb", 150, audio);
        benchmark::DoNotOptimize(audio.samples.data());
    }
}
BENCHMARK(BM_MakeSpeech)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
