// Filling the inbox list with 100,000 letters, new ones first: added one by
// one (each new letter's row placed in the middle of the list) beside added
// together (sorted once). Offscreen; no mail server needed.

#include "widgets/PictureListBox.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kLetters = 100000;

// As the inbox lists them: a quarter new, from a few senders, in order of arrival.
std::vector<PictureRowText> Letters()
{
    std::vector<PictureRowText> rows;
    rows.reserve(kLetters);
    for (int i = 0; i < kLetters; ++i)
        rows.push_back({i + 2, QStringLiteral("Barn %1").arg(i % 30), QString(),
                        QStringLiteral("%1.01.2027 10:00").arg(i % 28 + 1),
                        i % 4 == 0 ? QStringLiteral("0Ny! ") : QStringLiteral("Lest ")});
    return rows;
}

void BM_InboxListOneByOne(benchmark::State& state)
{
    const std::vector<PictureRowText> letters = Letters();
    for (auto _ : state)
    {
        CPictureListBox list(true);
        for (const PictureRowText& row : letters)
            list.AddItem(row.id, row.text, row.pictureFile, row.detail, row.status);
        benchmark::DoNotOptimize(list.GetCount());
        state.PauseTiming(); // emptying the list is not part of filling it
        list.ResetContent();
        state.ResumeTiming();
    }
}

void BM_InboxListTogether(benchmark::State& state)
{
    const std::vector<PictureRowText> letters = Letters();
    for (auto _ : state)
    {
        CPictureListBox list(true);
        list.AddItems(letters);
        benchmark::DoNotOptimize(list.GetCount());
        state.PauseTiming();
        list.ResetContent();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_InboxListOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InboxListTogether)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
