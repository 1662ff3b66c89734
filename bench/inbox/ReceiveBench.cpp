// The reading path's fetch as the child sees it, from the inbox starting its
// worker to the list filled, beside a bare client that does the POP3 dialogue
// and only reads the bytes. Both take the mail benchmark's 520 messages
// (bench/common/BenchMail.h), all from anna, bjorn's friend, from bjorn's
// mailbox, which this benchmark empties and fills. Start the servers first.
// The program's settings are the defaults (mail from strangers is held), read
// from a folder of the benchmark's own.
//
// Rounds are interleaved at random; the medians and their ratio are printed
// at the end. While the worker fetches, the envelope steps at the program's
// own pace and the window thread sleeps between steps, as in the program.
// Once the fetch has ended, the rest of the envelope's pass runs without
// waiting: that wait is the animation's, not the fetch's.

#include "model/Stores.h"
#include "screens/compose/SymbolLoader.h"
#include "screens/inbox/InboxScreen.h"
#include "widgets/PictureListBox.h"

#include "bench/common/BareClient.h"
#include "bench/common/BenchMail.h"
#include "bench/common/BenchRun.h"
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using bench::kAllMessages;

bench::MailServerSettings g_settings;
fs::path g_template; // the prepared message files
fs::path g_program;  // the program folder of the receive path
std::map<std::string, std::vector<double>> g_times;
using Clock = std::chrono::steady_clock;

void PrepareTemplate(const fs::path& folder)
{
    g_template = folder;
    bench::WriteMessages(g_template / "messages", g_settings.domain);
    g_program = g_template / "program";
    fs::create_directories(g_program);
    fs::copy(fs::path(VIMLO_DATA), g_program, fs::copy_options::recursive);
}

void FillMailbox()
{
    bench::FillMailbox(g_settings, g_template / "messages", "bjorn");
}

void Record(benchmark::State& state, const std::string& name, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    g_times[name].push_back(seconds);
}

int FetchWithBareClient()
{
    BareClient client;
    std::string status;
    if (!client.Connect(g_settings.pop3Port) || !client.Line())
        return -1;
    client.Send("USER bjorn\r\n");
    client.Line();
    client.Send("PASS " + g_settings.passwords["bjorn"] + "\r\n");
    client.Line();
    client.Send("STAT\r\n");
    client.Line(&status);
    const int count = std::atoi(status.c_str() + 4);
    for (int i = 1; i <= count; ++i)
    {
        client.Send("RETR " + std::to_string(i) + "\r\n");
        if (!client.ReadUntil("\r\n.\r\n", 5))
            return -1;
        client.Send("DELE " + std::to_string(i) + "\r\n");
        client.Line();
    }
    client.Send("QUIT\r\n");
    client.Line();
    return count;
}

class Host : public CScreenHost
{
  public:
    void EnableNext(BackButton) override {}
    void DisableNext(BackButton) override {}
    void Quit() override {}
    platform::CAccessSettings& AccessSettings() override { return access; }
    platform::CAccessSettings access;
};

// The inbox with its envelope at the program's pace until the worker reports
// its end, and at once from then on.
class BenchInboxScreen : public CInboxScreen
{
  public:
    using CInboxScreen::CInboxScreen;
    void OnProgress(int code) override
    {
        SetAnimationInterval(code == ReceiveFinished ? 0 : kAnimationInterval);
        CInboxScreen::OnProgress(code);
    }
};

void Pop3BareClient(benchmark::State& state)
{
    for (auto _ : state)
    {
        FillMailbox();
        const auto start = Clock::now();
        const int count = FetchWithBareClient();
        Record(state, "bare client", start);
        if (count != kAllMessages)
            return state.SkipWithError("the bare client fetched the wrong number of messages");
    }
}

void ReceivePath(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The memory the last round freed goes back to the system, so that
        // this round fetches into new memory as a program just started does.
        malloc_trim(0);
        FillMailbox();
        // A fresh program folder's stores, with the shipped symbols and languages.
        for (const char* file : {"userlist.vimlo", "emails.vimlo", "configuration.vimlo", "symbols.vimlo"})
            fs::remove(g_program / file);
        CStores stores;
        const std::string folder = g_program.string() + "/";
        stores.session.SetFolder(folder);
        stores.session.SetFileName(folder + "configuration.vimlo");
        stores.users.SetFileName(folder + "userlist.vimlo");
        stores.mailbox.SetFileName(folder + "emails.vimlo");
        stores.symbols.SetFileName(folder + "symbols.vimlo");
        stores.languages.FindLanguages(folder + "Languages");
        stores.languages.LoadWords();
        CSymbolImages images;
        LoadSymbolPictures(folder + "Symbols", stores.symbols, images);
        auto bjorn = std::make_unique<CUser>();
        bjorn->SetName("Bjorn");
        bjorn->SetEmail("bjorn@" + g_settings.domain);
        bjorn->SetLanguage("Norsk");
        bjorn->SetLocal(true, 0);
        bjorn->SetLogin("bjorn");
        bjorn->SetPassword(g_settings.passwords["bjorn"]);
        bjorn->SetPop3Server("pop3://127.0.0.1:" + std::to_string(g_settings.pop3Port));
        CUser* reader = stores.users.Add(std::move(bjorn));
        // The letters come from a friend, as in a family's own use: with the
        // default settings a stranger's mail would wait for an adult.
        auto anna = std::make_unique<CUser>();
        anna->SetName("Anna");
        anna->SetEmail("anna@" + g_settings.domain);
        anna->SetLanguage("Norsk");
        reader->AddFriend(stores.users.Add(std::move(anna))->GetId(), "Anna");
        stores.session.SetCurrentUser(reader);

        Host host;
        BenchInboxScreen screen(stores, host, nullptr);
        screen.show();
        const auto start = Clock::now();
        screen.OnActivate(true);
        // Sleeps until the next event, as the program's event loop does.
        while (!screen.findChild<CPictureListBox*>("mailList")->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Record(state, "receive path", start);
        if (screen.findChild<CPictureListBox*>("mailList")->GetCount() != kAllMessages ||
            stores.mailbox.GetAt(0)->GetSymbolCount() < 5)
            return state.SkipWithError("the receive path filed the wrong messages");
    }
}

// Rounds per side unless --benchmark_repetitions says: enough for a steady
// median on a machine whose disk and server timings wander from round to round.
constexpr const char* kRounds = "--benchmark_repetitions=15";

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

BENCHMARK(ReceivePath)
    ->UseManualTime()
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Pop3BareClient)
    ->UseManualTime()
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<bench::OwnFolder> own;
    try
    {
        own = std::make_unique<bench::OwnFolder>("vimlo-inbox-bench");
        g_settings = bench::ReadMailServerSettings();
        if (g_settings.passwords["bjorn"].empty())
            throw std::runtime_error("mailserver.sh info gave no password for bjorn");
        PrepareTemplate(own->Path());
        // One fetch before measuring, so that no round pays for a cold server.
        FillMailbox();
        FetchWithBareClient();
    }
    catch (const std::exception& e)
    {
        std::cerr << "bench_inbox: " << e.what() << " (are the servers up?)\n";
        return 1;
    }

    bench::BenchmarkArguments args(argc, argv, {"--benchmark_enable_random_interleaving=true", kRounds});
    benchmark::Initialize(args.Count(), args.Values());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::ResetMailboxes();

    std::printf("\nSeconds per round (median first):\n");
    for (const auto& [name, times] : g_times)
    {
        std::printf("  %-14s %.3f  (", name.c_str(), Median(times));
        for (double t : times)
            std::printf(" %.3f", t);
        std::printf(" )\n");
    }
    const double path = Median(g_times["receive path"]), bare = Median(g_times["bare client"]);
    if (path > 0 && bare > 0)
        std::printf("\nreceive path / bare client = %.2f\n", path / bare);
    return 0;
}
