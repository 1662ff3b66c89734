// Building the compose screen with 1,000 symbol pictures, against only
// decoding the same pictures with LoadBitmapFile. The screen's own work (the
// name rules, image lists with their mask, the lists, one save of the library
// and of the id counter) should cost at most half as much again.
//
//   bench_compose --benchmark_repetitions=5

#include "model/Stores.h"
#include "platform/FileIo.h"
#include "platform/gui/BitmapFile.h"
#include "screens/compose/ComposeScreen.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

constexpr int kPictures = 1000;
const char* const kCategories[] = {"hum", "food", "house", "misc", "mood", "natur", "play", "trav"};

class NoHost : public CScreenHost
{
  public:
    void EnableNext(BackButton) override {}
    void DisableNext(BackButton) override {}
    void Quit() override {}
    platform::CAccessSettings& AccessSettings() override { return access; }
    platform::CAccessSettings access;
};

QTemporaryDir* Folder()
{
    static QTemporaryDir* dir = []
    {
        auto* made = new QTemporaryDir;
        QDir(made->path()).mkpath("Symbols");
        for (int i = 0; i < kPictures; ++i)
        {
            QImage picture(100, 100, QImage::Format_RGB32);
            picture.fill(Qt::black);
            QPainter painter(&picture);
            painter.setBrush(QColor::fromHsv(i % 360, 200, 230));
            painter.drawEllipse(10 + i % 20, 10, 70, 80);
            painter.end();
            picture.save(made->filePath(
                QString("Symbols/%1_symbol%2.bmp").arg(kCategories[i % 8]).arg(i, 4, 10, QChar('0'))));
        }
        return made;
    }();
    return dir;
}

void DecodeOnly(benchmark::State& state)
{
    const QString symbols = Folder()->filePath("Symbols");
    const platform::FolderListing listing = platform::ListFiles(symbols.toStdString(), ".bmp");
    for (auto _ : state)
    {
        for (const std::string& name : listing.names)
        {
            QImage picture;
            std::int32_t height = 0, width = 0;
            platform::LoadBitmapFile(symbols + "/" + QString::fromStdString(name), picture, nullptr, height,
                                     width);
            benchmark::DoNotOptimize(picture);
        }
    }
}

void CreateComposeScreen(benchmark::State& state)
{
    const std::string folder = Folder()->path().toStdString() + "/";
    QDir::setCurrent(Folder()->path());
    NoHost host;
    for (auto _ : state)
    {
        CStores stores;
        stores.session.SetFolder(folder);
        CComposeScreen screen(stores, host, nullptr);
        benchmark::DoNotOptimize(stores.symbols.GetCount());
        if (stores.symbols.GetCount() != kPictures)
            state.SkipWithError("not every picture was loaded");
    }
}

BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateComposeScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
