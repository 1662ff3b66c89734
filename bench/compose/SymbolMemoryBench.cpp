// What the number of symbols costs: the program's resident memory idle on the
// start screen once the symbols are loaded, the time to read the symbols
// folder, and the compose screen showing a category beside decoding that
// category's pictures alone. The symbols are the shipped ones and copies of
// them under other names, as many as the benchmark's argument.
//
//   bench_symbol_memory --benchmark_filter='Idle/3000'   (one size a process:
//   resident memory only grows)
//   bench_symbol_memory --benchmark_filter='Load|Category'

#include "app/ScreenFactory.h"
#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/FileIo.h"
#include "platform/gui/BitmapFile.h"
#include "screens/compose/ComposeScreen.h"
#include "screens/compose/SymbolLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

namespace
{

class NoHost : public CScreenHost
{
  public:
    void EnableNext(BackButton) override {}
    void DisableNext(BackButton) override {}
    void Quit() override {}
    platform::CAccessSettings& AccessSettings() override { return access; }
    platform::CAccessSettings access;
};

// Resident memory of this process in MB, as /proc/self/status tells it.
double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// A program folder with `count` symbols: the shipped pictures, then copies of
// them under other names (the category keyword kept), and the shipped
// languages and core words. One folder for each count, made once.
QString ProgramFolder(int count)
{
    static std::map<int, QTemporaryDir*> folders;
    if (auto found = folders.find(count); found != folders.end())
        return found->second->path() + "/";
    auto* dir = new QTemporaryDir;
    folders[count] = dir;
    const QDir shipped(VIMLO_DATA "/Symbols");
    const QStringList pictures = shipped.entryList({"*.bmp"}, QDir::Files, QDir::Name);
    QDir(dir->path()).mkpath("Symbols");
    for (const QString& other : {QStringLiteral("emoji.txt"), QStringLiteral("core.txt")})
        QFile::copy(shipped.filePath(other), dir->filePath("Symbols/" + other));
    for (int i = 0; i < count; ++i)
    {
        const QString& picture = pictures[i % pictures.size()];
        const int copy = i / int(pictures.size());
        const QString name =
            copy == 0 ? picture : QString(picture).replace(".bmp", QString("_%1x.bmp").arg(copy));
        QFile::copy(shipped.filePath(picture), dir->filePath("Symbols/" + name));
    }
    QDir(dir->path()).mkpath("Languages");
    for (const QString& language : QDir(VIMLO_DATA "/Languages").entryList({"*.language"}))
        QFile::copy(VIMLO_DATA "/Languages/" + language, dir->filePath("Languages/" + language));
    return dir->path() + "/";
}

// The main window on the start screen, shown, with every symbol loaded; then
// its resident memory.
void Idle(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QString folder = ProgramFolder(count);
    QDir::setCurrent(folder);
    for (auto _ : state)
    {
        CStores stores;
        CVimloDlg dialog(stores, MakeProgramScreens(stores));
        dialog.OnInitDialog(folder);
        dialog.setGeometry(0, 0, 1024, 775);
        dialog.show();
        QElapsedTimer waited;
        waited.start();
        while (stores.symbols.GetCount() < count && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (stores.symbols.GetCount() != count)
            state.SkipWithError("not every symbol was loaded");
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        state.counters["resident_MB"] = ResidentMb();
    }
}

// Reading the symbols folder into a library, as the worker does after the first paint.
void Load(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QString folder = ProgramFolder(count);
    for (auto _ : state)
    {
        CSymbolPictures read = ReadSymbolPictures((folder + "Symbols").toStdString());
        if (static_cast<int>(read.symbols.size()) != count)
            state.SkipWithError("not every symbol was read");
        benchmark::DoNotOptimize(read.symbols.data());
    }
}

// Decoding the pictures of one category with LoadBitmapFile, and nothing
// else: all of them (second argument 0), or as many as the row's first page shows.
void DecodeCategory(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QString symbols = ProgramFolder(count) + "Symbols";
    QStringList natur = QDir(symbols).entryList({"natur*.bmp"}, QDir::Files, QDir::Name);
    if (state.range(1) > 0)
        natur = natur.mid(0, static_cast<qsizetype>(state.range(1)));
    for (auto _ : state)
    {
        for (const QString& name : natur)
        {
            QImage picture;
            std::int32_t height = 0, width = 0;
            platform::LoadBitmapFile(symbols + "/" + name, picture, nullptr, height, width);
            benchmark::DoNotOptimize(picture);
        }
    }
    state.counters["pictures"] = static_cast<double>(natur.size());
}

// The compose screen showing a category whose pictures it has not shown
// before: chosen, and the row painted.
void ShowCategory(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QString folder = ProgramFolder(count);
    QDir::setCurrent(folder);
    CStores stores;
    stores.session.SetFolder(folder.toStdString());
    NoHost host;
    CComposeScreen screen(stores, host, nullptr);
    screen.FinishLoading();
    screen.resize(1023, 509);
    screen.show();
    QWidget* row = screen.findChild<QWidget*>("symbols");
    int category = 0;
    for (auto _ : state)
    {
        // Round all eight: by the time one comes again its pictures have made room for others'.
        category = (category + 1) % kCategoryCount;
        screen.ChooseCategory(category);
        benchmark::DoNotOptimize(row->grab());
    }
}

BENCHMARK(Idle)->Arg(402)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Arg(402)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeCategory)->Args({3000, 0})->Args({3000, 18})->Unit(benchmark::kMillisecond);
BENCHMARK(ShowCategory)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
