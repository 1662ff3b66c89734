#include "platform/gui/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{

namespace
{

constexpr std::array kSignals = {SIGTERM, SIGHUP, SIGINT};

// The write end for the handler; -1 while no instance is installed.
volatile sig_atomic_t g_writeFd = -1;

// Only async-signal-safe calls here: write() and errno kept as it was.
extern "C" void OnSignal(int signalNumber)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    if (g_writeFd >= 0)
    {
        [[maybe_unused]] const ssize_t written = ::write(g_writeFd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent)
{
    // The write end never blocks: a handler that found the socket full would
    // hang the thread it interrupted, and one pending byte is enough anyway.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0)
    {
        qWarning("Vimlo: cannot watch for the signals to end: %s", std::strerror(errno));
        return;
    }
    ::fcntl(m_fds[1], F_SETFL, ::fcntl(m_fds[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fds[0], F_SETFL, ::fcntl(m_fds[0], F_GETFL) | O_NONBLOCK);
    g_writeFd = m_fds[1];
    m_pNotifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CTerminationSignals::OnReadable);

    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
    {
        ::sigaction(kSignals[i], nullptr, &m_previous[i]);
        // A signal ignored from the start stays ignored (started with nohup).
        if (m_previous[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

CTerminationSignals::~CTerminationSignals()
{
    if (m_fds[0] < 0)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    g_writeFd = -1;
    delete m_pNotifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void CTerminationSignals::OnReadable()
{
    std::array<unsigned char, 16> received{};
    ssize_t count = 0;
    int last = 0;
    while ((count = ::read(m_fds[0], received.data(), received.size())) > 0)
        last = received[static_cast<std::size_t>(count) - 1];
    if (last != 0)
        emit Requested(last);
}

} // namespace platform
