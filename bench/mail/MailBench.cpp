// The mail clients on the real servers, beside Python's standard poplib and
// smtplib and a bare client that does the POP3 dialogue and only reads the
// bytes. Start the servers first (tests/mailserver/mailserver.sh start); the
// mailboxes of bjorn and carl are emptied and filled by this benchmark.
//
// Each client's rounds are interleaved at random with the others'; the medians
// and their ratios are printed at the end.
//
// POP3: 500 messages of about 2 KB and 20 of about 1 MB, RETR and DELE each,
// one QUIT. SMTP: 200 small messages over one connection. Both also over TLS:
// POP3 with TLS from the first byte, SMTP on the submission port with STARTTLS
// and AUTH; certificates are checked against the servers' test authority. And
// one letter over STARTTLS and AUTH, as a child sends it.

#include "mail/Pop3Client.h"
#include "mail/Smtp.h"

#include "bench/common/BareClient.h"
#include "bench/common/BenchMail.h"
#include "bench/common/BenchRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using bench::kAllMessages;
using bench::kLargeMessages;
using bench::Run;
constexpr int kSentMessages = 200;

bench::MailServerSettings g_settings;
fs::path g_template; // the prepared message files
std::map<std::string, std::vector<double>> g_times;

void FillMailbox(const std::string& user)
{
    bench::FillMailbox(g_settings, g_template, user);
}

std::size_t CountMessages(const std::string& user)
{
    std::size_t count = 0;
    for (const char* folder : {"new", "cur"})
        for ([[maybe_unused]] const auto& entry :
             fs::directory_iterator(fs::path(g_settings.maildirBase) / user / folder))
            ++count;
    return count;
}

void WaitForDeliveries(const std::string& user, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (CountMessages(user) < count)
    {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("Postfix did not deliver every message");
        usleep(20000);
    }
}

using Clock = std::chrono::steady_clock;

void Record(benchmark::State& state, const std::string& name, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    g_times[name].push_back(seconds);
}

int FetchWithBareClient(const std::string& password)
{
    BareClient client;
    std::string status;
    if (!client.Connect(g_settings.pop3Port) || !client.Line())
        return -1;
    client.Send("USER bjorn\r\n");
    client.Line();
    client.Send("PASS " + password + "\r\n");
    client.Line();
    client.Send("STAT\r\n");
    client.Line(&status);
    const int count = std::atoi(status.c_str() + 4);
    for (int i = 1; i <= count; ++i)
    {
        client.Send("RETR " + std::to_string(i) + "\r\n");
        // The status line and the message are read as one run of bytes.
        if (!client.ReadUntil("\r\n.\r\n", 5))
            return -1;
        client.Send("DELE " + std::to_string(i) + "\r\n");
        client.Line();
    }
    client.Send("QUIT\r\n");
    client.Line();
    return count;
}

// A client for the plain port as the program has always made it, or one for
// the TLS port from its server text.
std::unique_ptr<CPop3Client> MakePop3Client(bool tls)
{
    if (tls)
        return std::make_unique<CPop3Client>("pop3s://127.0.0.1:" + std::to_string(g_settings.pop3sPort),
                                             "bjorn", g_settings.passwords["bjorn"]);
    return std::make_unique<CPop3Client>("127.0.0.1", g_settings.pop3Port, "bjorn",
                                         g_settings.passwords["bjorn"]);
}

void FetchWithCPop3Client(benchmark::State& state, bool tls)
{
    const std::string name = tls ? "pop3s CPop3Client" : "pop3 CPop3Client";
    for (auto _ : state)
    {
        FillMailbox("bjorn");
        const auto start = Clock::now();
        auto client = MakePop3Client(tls);
        CPop3Client& pop3 = *client;
        if (!pop3.Connect())
            return state.SkipWithError(pop3.GetErrorText().c_str());
        const int count = pop3.GetMessageCount();
        std::size_t bytes = 0;
        for (int i = 1; i <= count; ++i)
        {
            CInternetMessage message;
            if (!pop3.RetrieveMessage(i, message) || !pop3.DeleteMessage(i))
                return state.SkipWithError(pop3.GetErrorText().c_str());
            bytes += message.m_body.size();
        }
        pop3.Disconnect();
        Record(state, name, start);
        if (count != kAllMessages || bytes < kLargeMessages * 1000000u)
            return state.SkipWithError("CPop3Client fetched the wrong messages");
    }
}

void Pop3CPop3Client(benchmark::State& state)
{
    FetchWithCPop3Client(state, false);
}

void Pop3sCPop3Client(benchmark::State& state)
{
    FetchWithCPop3Client(state, true);
}

void Pop3BareClient(benchmark::State& state)
{
    for (auto _ : state)
    {
        FillMailbox("bjorn");
        const auto start = Clock::now();
        const int count = FetchWithBareClient(g_settings.passwords["bjorn"]);
        Record(state, "pop3 bare client", start);
        if (count != kAllMessages)
            return state.SkipWithError("the bare client fetched the wrong number of messages");
    }
}

void FetchWithPoplib(benchmark::State& state, bool tls)
{
    for (auto _ : state)
    {
        FillMailbox("bjorn");
        const std::string seconds =
            Run(std::string("python3 " VIMLO_PYTHON_PEERS) + (tls ? " pop3s" : " pop3") + " 127.0.0.1 " +
                std::to_string(tls ? g_settings.pop3sPort : g_settings.pop3Port) + " bjorn " +
                g_settings.passwords["bjorn"] + " " + std::to_string(kAllMessages));
        state.SetIterationTime(std::stod(seconds));
        g_times[tls ? "pop3s poplib" : "pop3 poplib"].push_back(std::stod(seconds));
    }
}

void Pop3Poplib(benchmark::State& state)
{
    FetchWithPoplib(state, false);
}

void Pop3sPoplib(benchmark::State& state)
{
    FetchWithPoplib(state, true);
}

// `letters` over one connection; the round's name says how many when it is one.
void SendWithCSMTP(benchmark::State& state, bool tls, int letters = kSentMessages)
{
    const std::string from = "anna@" + g_settings.domain, to = "carl@" + g_settings.domain;
    for (auto _ : state)
    {
        bench::ResetMailboxes();
        const auto start = Clock::now();
        auto client = tls ? std::make_unique<CSMTP>("smtp+starttls://127.0.0.1:" +
                                                        std::to_string(g_settings.submissionPort),
                                                    "anna", g_settings.passwords["anna"])
                          : std::make_unique<CSMTP>("127.0.0.1", g_settings.smtpPort);
        CSMTP& smtp = *client;
        if (!smtp.Connect())
            return state.SkipWithError(smtp.GetErrorText().c_str());
        for (int i = 0; i < letters; ++i)
        {
            CInternetMessage message;
            message.m_sender = from;
            message.AddRecipientList(to);
            message.m_subject = "Vimlo mail";
            message.m_body = "VIMLO: sol hus " + std::to_string(i) + " ";
            if (!smtp.SendMail(message))
                return state.SkipWithError(smtp.GetErrorText().c_str());
        }
        if (!smtp.Disconnect())
            return state.SkipWithError(smtp.GetErrorText().c_str());
        Record(state, std::string(tls ? "smtp+starttls" : "smtp") + (letters == 1 ? " 1 CSMTP" : " CSMTP"),
               start);
        WaitForDeliveries("carl",
                          static_cast<std::size_t>(letters)); // let Postfix finish before the next round
    }
}

void SmtpCSMTP(benchmark::State& state)
{
    SendWithCSMTP(state, false);
}

void SmtpStartTlsCSMTP(benchmark::State& state)
{
    SendWithCSMTP(state, true);
}

// One letter as a child sends it: connect, STARTTLS, AUTH, the letter, QUIT.
void SmtpStartTlsOneLetterCSMTP(benchmark::State& state)
{
    SendWithCSMTP(state, true, 1);
}

void SendWithSmtplib(benchmark::State& state, bool tls, int letters = kSentMessages)
{
    for (auto _ : state)
    {
        bench::ResetMailboxes();
        std::string command =
            std::string("python3 " VIMLO_PYTHON_PEERS) + (tls ? " smtp-starttls" : " smtp") + " 127.0.0.1 " +
            std::to_string(tls ? g_settings.submissionPort : g_settings.smtpPort) + " anna@" +
            g_settings.domain + " carl@" + g_settings.domain + " " + std::to_string(letters);
        if (tls)
            command += " anna " + g_settings.passwords["anna"];
        const std::string seconds = Run(command);
        state.SetIterationTime(std::stod(seconds));
        g_times[std::string(tls ? "smtp+starttls" : "smtp") + (letters == 1 ? " 1 smtplib" : " smtplib")]
            .push_back(std::stod(seconds));
        WaitForDeliveries("carl", static_cast<std::size_t>(letters));
    }
}

void SmtpSmtplib(benchmark::State& state)
{
    SendWithSmtplib(state, false);
}

void SmtpStartTlsSmtplib(benchmark::State& state)
{
    SendWithSmtplib(state, true);
}

void SmtpStartTlsOneLetterSmtplib(benchmark::State& state)
{
    SendWithSmtplib(state, true, 1);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

BENCHMARK(Pop3CPop3Client)
    ->UseManualTime()
    ->Iterations(1)

    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Pop3BareClient)
    ->UseManualTime()
    ->Iterations(1)

    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Pop3Poplib)
    ->UseManualTime()
    ->Iterations(1)

    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SmtpCSMTP)->UseManualTime()->Iterations(1)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMillisecond);
BENCHMARK(SmtpSmtplib)
    ->UseManualTime()
    ->Iterations(1)

    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Pop3sCPop3Client)
    ->UseManualTime()
    ->Iterations(1)

    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Pop3sPoplib)
    ->UseManualTime()
    ->Iterations(1)

    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SmtpStartTlsCSMTP)
    ->UseManualTime()
    ->Iterations(1)

    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SmtpStartTlsSmtplib)
    ->UseManualTime()
    ->Iterations(1)

    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
// A round of one letter is short: more of them.
BENCHMARK(SmtpStartTlsOneLetterCSMTP)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SmtpStartTlsOneLetterSmtplib)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::unique_ptr<bench::OwnFolder> own;
    try
    {
        own = std::make_unique<bench::OwnFolder>("vimlo-mail-bench");
        g_settings = bench::ReadMailServerSettings();
        // The TLS clients here and in Python trust the servers' test authority.
        if (!g_settings.caFile.empty())
            setenv("SSL_CERT_FILE", g_settings.caFile.c_str(), 1);
        g_template = own->Path() / "messages";
        bench::WriteMessages(g_template, g_settings.domain);
    }
    catch (const std::exception& e)
    {
        std::cerr << "bench_mail: " << e.what() << " (are the servers up?)\n";
        return 1;
    }
    // One fetch before measuring, so that no client pays for a cold server.
    FillMailbox("bjorn");
    FetchWithBareClient(g_settings.passwords["bjorn"]);

    // The servers' speed drifts with the machine's load: run the rounds of all
    // clients in a random interleaved order rather than one client after another.
    // Nine rounds of each unless --benchmark_repetitions says.
    bench::BenchmarkArguments args(
        argc, argv, {"--benchmark_enable_random_interleaving=true", "--benchmark_repetitions=9"});
    benchmark::Initialize(args.Count(), args.Values());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::ResetMailboxes();

    std::printf("\nSeconds per round (median first):\n");
    for (const auto& [name, times] : g_times)
    {
        std::printf("  %-24s %.4f  (", name.c_str(), Median(times));
        for (double t : times)
            std::printf(" %.4f", t);
        std::printf(" )\n");
    }
    auto ratio = [](const char* a, const char* b)
    {
        const double x = Median(g_times[a]), y = Median(g_times[b]);
        if (x > 0 && y > 0)
            std::printf("\n%s / %s = %.2f", a, b, x / y);
    };
    ratio("pop3 CPop3Client", "pop3 poplib");
    ratio("pop3 CPop3Client", "pop3 bare client");
    ratio("smtp CSMTP", "smtp smtplib");
    ratio("pop3s CPop3Client", "pop3s poplib");
    ratio("smtp+starttls CSMTP", "smtp+starttls smtplib");
    ratio("smtp+starttls 1 CSMTP", "smtp+starttls 1 smtplib");
    std::printf("\n");
    return 0;
}
