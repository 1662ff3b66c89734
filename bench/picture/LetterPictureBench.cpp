// A 30 MB phone photo (4000 x 3000, fine noise at the best quality, the
// camera's notes in comment segments) decoded as the message screen does, to
// its photo place, beside the same photo decoded whole. The counter
// "decoded_MB" is the memory the decoded picture holds.

#include "platform/gui/LetterPicture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace
{

const QByteArray& Photo()
{
    static const QByteArray photo = []
    {
        QImage noise(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator random(2027);
        for (int y = 0; y < noise.height(); ++y)
            random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)),
                             static_cast<qsizetype>(noise.width()));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "JPEG", 100);
        QByteArray notes;
        while (jpeg.size() + notes.size() < 30 * 1024 * 1024)
            notes += QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(0xFFFD, 'n');
        jpeg.insert(2, notes);
        return jpeg;
    }();
    return photo;
}

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void DecodeToThePhotoPlace(benchmark::State& state)
{
    const QByteArray& photo = Photo();
    qsizetype bytes = 0;
    for (auto _ : state)
    {
        const QImage picture = platform::DecodeLetterPicture(View(photo), QSize(396, 241));
        bytes = picture.sizeInBytes();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["decoded_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void DecodeWhole(benchmark::State& state)
{
    const QByteArray& photo = Photo();
    qsizetype bytes = 0;
    for (auto _ : state)
    {
        const QImage picture = QImage::fromData(photo, "JPEG");
        bytes = picture.sizeInBytes();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["decoded_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(DecodeToThePhotoPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeWhole)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
