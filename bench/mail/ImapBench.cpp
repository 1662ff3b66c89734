// Receiving through IMAP on the real Dovecot, beside a bare IMAP client on the
// same socket layer. Start the servers first (tests/mailserver/mailserver.sh
// start); bjorn's mailbox is emptied and filled with the mail benchmark's 520
// messages (bench/common/BenchMail.h) before every round.
//
// The receive worker runs as the inbox screen runs it, with the window
// thread's part that concerns the server: it takes each batch, writes the
// side file of what was fetched and answers Quit, after which the worker marks
// the messages \Seen and logs out. The stores are not written: the bare client
// writes nothing either. The bare client logs in, selects INBOX, lists the
// UIDs, fetches each message by UID into memory, marks them all \Seen and logs
// out, with nothing but finding line ends and literals; a second bare client
// fetches them all in one command, the fewest round trips there can be. Both over TLS from the
// first byte, certificates checked against the servers' test authority.
//
// Rounds are interleaved at random; the medians and their ratio are printed.

#include "mail/ImapMemory.h"
#include "mail/ReceiveThread.h"
#include "platform/net/TcpSocket.h"

#include "bench/common/BenchMail.h"
#include "bench/common/BenchRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using bench::kAllMessages;
using bench::kLargeMessages;

bench::MailServerSettings g_settings;
fs::path g_template; // the prepared message files
fs::path g_folder;   // where the worker's side file goes
std::map<std::string, std::vector<double>> g_times;
using Clock = std::chrono::steady_clock;

void Record(benchmark::State& state, const std::string& name, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    g_times[name].push_back(seconds);
}

// The IMAP dialogue with nothing but reading: lines up to CR LF, and a
// literal's bytes counted off.
class BareImapClient
{
  public:
    bool Connect(unsigned port)
    {
        return m_socket.Connect("127.0.0.1", port) && m_socket.StartTls("127.0.0.1") && Line(nullptr);
    }
    // Sends a command and reads up to its tagged reply; each literal goes
    // into `literals`, each line into `lines`.
    bool Command(const std::string& command, std::vector<std::string>* literals = nullptr,
                 std::vector<std::string>* lines = nullptr)
    {
        const std::string tag = "b" + std::to_string(++m_tag) + " ";
        m_socket.BeginOperation();
        if (!m_socket.SendAll(tag + command + "\r\n"))
            return false;
        std::string line;
        for (;;)
        {
            if (!Line(&line))
                return false;
            if (line.compare(0, tag.size(), tag) == 0)
                return line.compare(tag.size(), 2, "OK") == 0;
            if (lines)
                lines->push_back(line);
            const std::size_t open = line.rfind('{');
            if (open != std::string::npos && line.size() > open + 3 && line[line.size() - 3] == '}')
            {
                const std::size_t size = std::stoul(line.substr(open + 1));
                std::string literal;
                if (!Take(size, literal))
                    return false;
                if (literals)
                    literals->push_back(std::move(literal));
            }
        }
    }

  private:
    bool Fill()
    {
        const long n = m_socket.Receive(m_buffer, sizeof m_buffer);
        if (n <= 0)
            return false;
        m_pending.append(m_buffer, static_cast<std::size_t>(n));
        return true;
    }
    bool Line(std::string* line)
    {
        std::size_t from = 0;
        for (;;)
        {
            const std::size_t end = m_pending.find("\r\n", from);
            if (end != std::string::npos)
            {
                if (line)
                    line->assign(m_pending, 0, end + 2);
                m_pending.erase(0, end + 2);
                return true;
            }
            from = m_pending.empty() ? 0 : m_pending.size() - 1;
            if (!Fill())
                return false;
        }
    }
    bool Take(std::size_t size, std::string& out)
    {
        out.reserve(size);
        while (m_pending.size() < size)
        {
            out.append(m_pending);
            size -= m_pending.size();
            m_pending.clear();
            if (!Fill())
                return false;
        }
        out.append(m_pending, 0, size);
        m_pending.erase(0, size);
        return true;
    }

    platform::TcpSocket m_socket;
    std::string m_pending;
    char m_buffer[65536];
    unsigned m_tag = 0;
};

// The messages' bytes, or -1.
long long FetchWithBareClient(bool oneCommand)
{
    BareImapClient client;
    if (!client.Connect(g_settings.imapsPort) ||
        !client.Command("LOGIN \"bjorn\" \"" + g_settings.passwords["bjorn"] + "\"") ||
        !client.Command("SELECT INBOX"))
        return -1;
    std::vector<std::string> lines;
    if (!client.Command("UID FETCH 1:* (UID RFC822.SIZE)", nullptr, &lines))
        return -1;
    std::vector<std::string> uids;
    for (const std::string& line : lines)
    {
        const std::size_t at = line.find("UID ");
        if (at != std::string::npos)
            uids.push_back(line.substr(at + 4, line.find_first_not_of("0123456789", at + 4) - at - 4));
    }
    long long bytes = 0;
    std::vector<std::string> literals;
    if (oneCommand)
    {
        if (!client.Command("UID FETCH 1:* (BODY.PEEK[])", &literals) || literals.size() != uids.size())
            return -1;
        for (const std::string& literal : literals)
            bytes += static_cast<long long>(literal.size());
    }
    for (const std::string& uid : oneCommand ? std::vector<std::string>() : uids)
    {
        literals.clear();
        if (!client.Command("UID FETCH " + uid + " (BODY.PEEK[])", &literals) || literals.size() != 1)
            return -1;
        bytes += static_cast<long long>(literals[0].size());
    }
    if (uids.empty() ||
        !client.Command("UID STORE " + uids.front() + ":" + uids.back() + " +FLAGS.SILENT (\\Seen)"))
        return -1;
    client.Command("LOGOUT");
    return bytes;
}

// The messages' bytes as the worker handed them over, or -1.
long long ReceiveWithWorker()
{
    ReceiveJob job;
    job.server = "imaps://127.0.0.1:" + std::to_string(g_settings.imapsPort);
    job.login = "bjorn";
    job.password = g_settings.passwords["bjorn"];
    job.to = "bjorn@" + g_settings.domain;
    job.imapMemoryFile = (g_folder / "emails.vimlo.imap").string();
    fs::remove(job.imapMemoryFile);
    auto channel = std::make_shared<CReceiveChannel>([](int) {});
    std::thread worker(ReceiveThreadProc, job, channel);
    // Batch by batch, each answered once its side file is written.
    const auto until = CReceiveChannel::Clock::now() + std::chrono::minutes(10);
    long long bytes = 0;
    std::size_t messages = 0;
    bool failed = false;
    while (channel->WaitForResultOrEnd(until))
    {
        std::optional<ReceivedMail> mail = channel->TakeResult();
        if (!mail)
            break;
        if (!mail->failures.empty() ||
            (mail->imapSeen && !ImapMemory(job.imapMemoryFile, job.server, job.login).Save(*mail->imapSeen)))
        {
            failed = true;
            channel->Stop();
            break;
        }
        for (const FetchedMessage& message : mail->messages)
            bytes += static_cast<long long>(message.body.size());
        messages += mail->messages.size();
        channel->Answer(FinishWith::Quit);
    }
    worker.join();
    return !failed && messages == static_cast<std::size_t>(kAllMessages) ? bytes : -1;
}

void ImapReceiveWorker(benchmark::State& state)
{
    for (auto _ : state)
    {
        bench::FillMailbox(g_settings, g_template, "bjorn");
        const auto start = Clock::now();
        const long long bytes = ReceiveWithWorker();
        Record(state, "receive worker", start);
        if (bytes < kLargeMessages * 1000000LL)
            return state.SkipWithError("the receive worker fetched the wrong messages");
    }
}

void FetchWithBareClient(benchmark::State& state, bool oneCommand)
{
    for (auto _ : state)
    {
        bench::FillMailbox(g_settings, g_template, "bjorn");
        const auto start = Clock::now();
        const long long bytes = FetchWithBareClient(oneCommand);
        Record(state, oneCommand ? "bare, one FETCH" : "bare client", start);
        if (bytes < kLargeMessages * 1000000LL)
            return state.SkipWithError("the bare client fetched the wrong messages");
    }
}

void ImapBareClient(benchmark::State& state)
{
    FetchWithBareClient(state, false);
}

void ImapBareOneFetch(benchmark::State& state)
{
    FetchWithBareClient(state, true);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Rounds per side unless --benchmark_repetitions says.
constexpr const char* kRounds = "--benchmark_repetitions=11";

} // namespace

BENCHMARK(ImapReceiveWorker)
    ->UseManualTime()
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ImapBareClient)
    ->UseManualTime()
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ImapBareOneFetch)
    ->UseManualTime()
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::unique_ptr<bench::OwnFolder> own;
    try
    {
        own = std::make_unique<bench::OwnFolder>("vimlo-imap-bench");
        g_settings = bench::ReadMailServerSettings();
        if (g_settings.imapsPort == 0 || g_settings.passwords["bjorn"].empty())
            throw std::runtime_error("mailserver.sh info gave no IMAPS port or no password for bjorn");
        if (!g_settings.caFile.empty())
            setenv("SSL_CERT_FILE", g_settings.caFile.c_str(), 1);
        g_template = own->Path();
        bench::WriteMessages(g_template / "messages", g_settings.domain);
        g_folder = g_template / "stores";
        fs::create_directories(g_folder);
        g_template /= "messages";
        // One fetch before measuring, so that no round pays for a cold server.
        bench::FillMailbox(g_settings, g_template, "bjorn");
        if (FetchWithBareClient(false) < 0)
            throw std::runtime_error("the bare client could not fetch");
    }
    catch (const std::exception& e)
    {
        std::cerr << "bench_imap: " << e.what() << " (are the servers up?)\n";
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
        std::printf("  %-16s %.3f  (", name.c_str(), Median(times));
        for (double t : times)
            std::printf(" %.3f", t);
        std::printf(" )\n");
    }
    for (const char* bare : {"bare client", "bare, one FETCH"})
    {
        const double worker = Median(g_times["receive worker"]), yardstick = Median(g_times[bare]);
        if (worker > 0 && yardstick > 0)
            std::printf("\nreceive worker / %s = %.2f", bare, worker / yardstick);
    }
    std::printf("\n");
    return 0;
}
