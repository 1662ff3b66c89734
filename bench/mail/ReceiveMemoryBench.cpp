// What a fetch costs in memory and what the stores cost to read and rewrite.
//
// ReceiveMemory: 300 messages of 1 MB (300 MB) wait on the real Dovecot
// (start the servers first: tests/mailserver/mailserver.sh start); one fetch
// runs as the inbox screen runs it (CReceiveWorker) into empty stores, and
// the counter peak_growth_MB is how far the process's peak resident size rose
// above what it was before the fetch. Arg 0 fetches in one batch (every
// message held until the one save, as before batches), arg 1 in the usual
// bounded batches. The peak is the process's: run each argument in its own
// process (--benchmark_filter=ReceiveMemory/0, then /1).
//
// MailboxReadAndRewrite: a mailbox of N letters as children write them (a
// symbol line, its MIME lines), read and saved once, as every fetch does
// (--benchmark_filter='MailboxReadAndRewrite/10000$' for one size), and
// MailboxRewrite the save alone, the mailbox being in memory already.

#include "mail/ImapMemory.h"
#include "mail/PendingDeletions.h"
#include "mail/ReceiveWorker.h"
#include "model/Stores.h"

#include "bench/common/BenchMail.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

constexpr int kWaitingMessages = 300;
constexpr std::size_t kMessageBytes = 1024 * 1024;

long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long ResidentKb()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A folder of its own under the temporary folder, removed when done.
struct OwnFolder
{
    fs::path path;
    OwnFolder()
    {
        std::string name = (fs::temp_directory_path() / "vimlo-bench-receive-XXXXXX").string();
        path = mkdtemp(name.data());
    }
    ~OwnFolder() { fs::remove_all(path); }
};

void UseFolder(CStores& stores, const fs::path& folder)
{
    stores.session.SetFileName((folder / "configuration.vimlo").string());
    stores.users.SetFileName((folder / "userlist.vimlo").string());
    stores.mailbox.SetFileName((folder / "emails.vimlo").string());
}

void ReceiveMemory(benchmark::State& state)
{
    const bench::MailServerSettings settings = bench::ReadMailServerSettings();
    OwnFolder messages;
    for (int i = 0; i < kWaitingMessages; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "1700000000.M%06dP1.bench", i);
        std::ofstream(messages.path / name, std::ios::binary)
            << bench::MakeMessage(settings.domain, i + 1, kMessageBytes);
    }
    for (auto _ : state)
    {
        bench::FillMailbox(settings, messages.path, "bjorn");
        OwnFolder folder;
        CStores stores;
        UseFolder(stores, folder.path);
        ReceiveJob job;
        job.server = "pop3://127.0.0.1:" + std::to_string(settings.pop3Port);
        job.login = "bjorn";
        job.password = settings.passwords.at("bjorn");
        job.to = "bjorn@" + settings.domain;
        job.language = "Norsk";
        job.pendingDeletionsFile = stores.mailbox.GetFileName() + kPendingDeletionsSuffix;
        job.imapMemoryFile = stores.mailbox.GetFileName() + kImapMemorySuffix;
        if (state.range(0) == 0)
        {
            job.batchMessages = static_cast<std::size_t>(-1);
            job.batchBytes = static_cast<std::uint64_t>(-1);
        }
        const long before = ResidentKb();
        const auto start = std::chrono::steady_clock::now();
        CReceiveWorker worker(stores);
        worker.Start(job, [](int) {});
        const auto until = CReceiveChannel::Clock::now() + std::chrono::minutes(10);
        while (worker.WaitForHandOver(until) && worker.HandOver())
        {
        }
        worker.Finish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (stores.mailbox.GetCount() != kWaitingMessages)
            return state.SkipWithError("the fetch did not store every message");
        state.counters["peak_growth_MB"] = static_cast<double>(PeakResidentKb() - before) / 1024.0;
        state.counters["mailbox_MB"] =
            static_cast<double>(fs::file_size(stores.mailbox.GetFileName())) / (1024.0 * 1024.0);
    }
    bench::ResetMailboxes();
}

// A mailbox of `count` letters in `folder`, as children write them.
void WriteMailbox(const fs::path& folder, std::int64_t count)
{
    CStores stores;
    UseFolder(stores, folder);
    // One save of the id counter, not one per letter.
    std::uint32_t id = stores.session.ReserveIds(static_cast<std::uint32_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
    {
        auto email = std::make_unique<CEmail>();
        email->SetFrom("anna@vimlo.test");
        email->SetTo("bjorn@vimlo.test");
        email->SetTime(1700000000u + static_cast<std::uint32_t>(i));
        email->SetBody("VIMLO: sol hus bil tre ball katt hund " + std::to_string(i) + "\r\n");
        email->SetMimeHeaders("Content-Type: text/plain; charset=utf-8\r\n");
        stores.mailbox.AddWithReservedId(std::move(email), id++);
    }
    stores.mailbox.Save();
}

void MailboxReadAndRewrite(benchmark::State& state)
{
    OwnFolder folder;
    WriteMailbox(folder.path, state.range(0));
    for (auto _ : state)
    {
        CStores stores;
        UseFolder(stores, folder.path);
        stores.mailbox.Load();
        stores.mailbox.Save();
    }
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(folder.path / "emails.vimlo")) / (1024.0 * 1024.0);
    state.counters["peak_resident_MB"] = static_cast<double>(PeakResidentKb()) / 1024.0;
}

// The rewrite alone: what a fetch adds while the mailbox is in memory.
void MailboxRewrite(benchmark::State& state)
{
    OwnFolder folder;
    WriteMailbox(folder.path, state.range(0));
    CStores stores;
    UseFolder(stores, folder.path);
    stores.mailbox.Load();
    for (auto _ : state)
        stores.mailbox.Save();
}

} // namespace

BENCHMARK(ReceiveMemory)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MailboxReadAndRewrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(MailboxRewrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
