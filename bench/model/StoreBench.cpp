// Loading and saving the two big stores, against reading the same file's bytes
// with one plain read. Peak heap during a load is reported per byte of file.

#include "model/Mailbox.h"
#include "model/Session.h"
#include "model/UserList.h"

#include "bench/common/BenchRun.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

// Heap accounting: bytes live now and the most live since the last reset.
namespace
{
bool counting = false; // only while a memory figure is taken: counting slows allocation
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void Count(std::size_t size)
{
    const std::size_t now = liveBytes += size;
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now))
    {
    }
}
} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size);
    if (block == nullptr)
        throw std::bad_alloc();
    if (counting)
        Count(malloc_usable_size(block));
    return block;
}

void operator delete(void* pointer) noexcept
{
    if (pointer != nullptr && counting)
        liveBytes -= malloc_usable_size(pointer);
    std::free(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

namespace
{

// The mailbox sizes measured: a class's mail over some years, and a great deal more.
constexpr int kMailboxSizes[] = {10000, 100000};

struct Fixture
{
    // A folder of this run's own, removed at the end.
    bench::OwnFolder own{"vimlo-store-bench"};
    const std::string folder = own.Path().string() + "/";
    CSession session;
    std::string userFile = folder + "userlist.vimlo";

    Fixture()
    {
        session.SetFileName(folder + "configuration.vimlo");
        session.Load();
        for (const int size : kMailboxSizes)
            WriteMailbox(size);

        CUserList users(session);
        users.SetFileName(userFile);
        std::vector<std::unique_ptr<CUser>> list;
        for (int i = 0; i < 1000; ++i)
        {
            auto user = std::make_unique<CUser>();
            user->SetId(static_cast<std::uint32_t>(i + 2));
            user->SetName("Child number " + std::to_string(i));
            user->SetEmail("child" + std::to_string(i) + "@school.example");
            user->SetLanguage("Norsk");
            user->SetLocal(i % 2 == 0, 0);
            user->SetLogin("child" + std::to_string(i));
            for (int f = 1; f <= 20; ++f)
                user->AddFriend(static_cast<std::uint32_t>((i + f) % 1000 + 2), "");
            list.push_back(std::move(user));
        }
        WriteStoreFile(userFile, [&](CArchive& ar) { WriteRecords(ar, list); });
    }

    std::string MailboxFile(std::int64_t emailCount) const
    {
        return folder + "emails-" + std::to_string(emailCount) + ".vimlo";
    }

    void WriteMailbox(int emailCount) const
    {
        std::vector<std::unique_ptr<CEmail>> emails;
        for (int i = 0; i < emailCount; ++i)
        {
            auto email = std::make_unique<CEmail>();
            email->SetTo("child" + std::to_string(i % 7) + "@school.example");
            email->SetFrom("friend" + std::to_string(i % 50) + "@school.example");
            email->SetTime(1700000000u + static_cast<std::uint32_t>(i));
            email->SetBody(std::string(200, static_cast<char>('a' + i % 26)));
            email->SetId(static_cast<std::uint32_t>(i + 2));
            emails.push_back(std::move(email));
        }
        // Ids are set directly: a million configuration saves are not what is measured.
        WriteStoreFile(MailboxFile(emailCount), [&](CArchive& ar) { WriteRecords(ar, emails); });
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

std::size_t FileSize(const std::string& path)
{
    return std::filesystem::file_size(path);
}

void PlainRead(benchmark::State& state, const std::string& path)
{
    const std::size_t size = FileSize(path);
    std::string buffer(size, '\0');
    for (auto _ : state)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        const ssize_t n = ::read(fd, buffer.data(), size);
        ::close(fd);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

template <typename Store> void Load(benchmark::State& state, const std::string& path)
{
    for (auto _ : state)
    {
        auto store = std::make_unique<Store>(TheFixture().session);
        store->SetFileName(path);
        store->Load();
        benchmark::DoNotOptimize(store->GetCount());
        state.PauseTiming(); // freeing the records is not part of loading
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));

    // The heap a load needs at its peak, once, with the accounting on.
    counting = true;
    liveBytes = 0;
    peakBytes = 0;
    auto store = std::make_unique<Store>(TheFixture().session);
    store->SetFileName(path);
    store->Load();
    counting = false; // what is freed from here on was counted, but the figure is taken
    store.reset();
    state.counters["peak_heap_per_file_byte"] =
        static_cast<double>(peakBytes.load()) / static_cast<double>(FileSize(path));
}

template <typename Store> void Save(benchmark::State& state, const std::string& path)
{
    Store store(TheFixture().session);
    store.SetFileName(path);
    store.Load();
    store.SetFileName(path + ".saved");
    for (auto _ : state)
        store.Save();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
}

// The argument is the number of e-mails in the mailbox.
void BM_MailboxPlainRead(benchmark::State& state)
{
    PlainRead(state, TheFixture().MailboxFile(state.range(0)));
}
void BM_MailboxLoad(benchmark::State& state)
{
    Load<CMailbox>(state, TheFixture().MailboxFile(state.range(0)));
}
void BM_MailboxSave(benchmark::State& state)
{
    Save<CMailbox>(state, TheFixture().MailboxFile(state.range(0)));
}
void BM_UserListPlainRead(benchmark::State& state)
{
    PlainRead(state, TheFixture().userFile);
}
void BM_UserListLoad(benchmark::State& state)
{
    Load<CUserList>(state, TheFixture().userFile);
}
void BM_UserListSave(benchmark::State& state)
{
    Save<CUserList>(state, TheFixture().userFile);
}

} // namespace

BENCHMARK(BM_MailboxPlainRead)->Arg(kMailboxSizes[0])->Arg(kMailboxSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MailboxLoad)->Arg(kMailboxSizes[0])->Arg(kMailboxSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MailboxSave)->Arg(kMailboxSizes[0])->Arg(kMailboxSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserListPlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserListLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserListSave)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
