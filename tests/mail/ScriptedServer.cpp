#include "ScriptedServer.h"

#include "platform/net/TcpSocket.h"

#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// No conversation in these tests takes anywhere near this long; it only keeps
// a broken test from hanging.
constexpr int kSafetyMs = 15000;

int ListenOnLoopback(unsigned& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool WaitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    int rc;
    do
        rc = ::poll(&p, 1, ms);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
}

std::string Visible(const std::string& bytes)
{
    std::string out;
    for (const char byte : bytes)
    {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

ScriptedServer::ScriptedServer(const QStringList& script) : m_script(script)
{
    m_listenFd = ListenOnLoopback(m_port);
    if (m_listenFd < 0)
    {
        Fault("cannot listen on loopback");
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer()
{
    Finish();
}

QStringList ScriptedServer::Finish()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
    {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void ScriptedServer::Fault(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_faults << text;
}

bool ScriptedServer::SendRaw(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// One line from the client, up to its line feed; false when the client hangs
// up first or is silent too long.
bool ScriptedServer::ReadClientLine(int fd, std::string& line)
{
    for (;;)
    {
        const std::size_t lf = m_pending.find('\n');
        if (lf != std::string::npos)
        {
            line = m_pending.substr(0, lf + 1);
            m_pending.erase(0, lf + 1);
            return true;
        }
        if (!WaitReadable(fd, kSafetyMs))
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

void ScriptedServer::Run()
{
    // A script without rows expects no connection at all.
    if (m_script.isEmpty())
    {
        if (WaitReadable(m_listenFd, 300))
            Fault("the client connected although it should not have");
        return;
    }
    if (!WaitReadable(m_listenFd, kSafetyMs))
    {
        Fault("the client never connected");
        return;
    }
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
    {
        Fault("accept failed");
        return;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    std::string out; // server rows waiting to go in one write
    auto flush = [&]
    {
        if (!out.empty() && !SendRaw(fd, out))
            Fault(QStringLiteral("could not send %1").arg(QString::fromStdString(Visible(out))));
        out.clear();
    };

    bool closed = false;
    bool anythingGoes = false; // "Q:": the client may send what it likes
    for (int row = 0; row < m_script.size() && !closed; ++row)
    {
        const std::string text = m_script[row].toLatin1().toStdString();
        const std::string kind = text.substr(0, 2);
        const std::string rest = text.size() > 3 ? text.substr(3) : std::string();
        if (kind == "S:")
        {
            out += rest + "\r\n";
            continue;
        }
        if (kind == "P:")
        {
            out += rest;
            continue;
        }
        flush();
        if (kind == "C:")
        {
            std::string line;
            if (!ReadClientLine(fd, line))
            {
                Fault(QStringLiteral("row %1: client hung up or stayed silent, expected \"%2\"")
                          .arg(row)
                          .arg(QString::fromStdString(rest)));
                closed = true;
                break;
            }
            const bool wildcard = !rest.empty() && rest.back() == '*';
            const std::size_t stars =
                rest.size() >= 3 && rest.compare(rest.size() - 3, 3, "***") == 0 ? 3 : 1;
            const std::string expected = wildcard ? rest.substr(0, rest.size() - stars) : rest + "\r\n";
            const bool match = wildcard ? line.compare(0, expected.size(), expected) == 0 &&
                                              line.size() >= 2 && line.substr(line.size() - 2) == "\r\n"
                                        : line == expected;
            if (!match)
                Fault(QStringLiteral("row %1: client sent \"%2\", expected \"%3\"")
                          .arg(row)
                          .arg(QString::fromLatin1(Visible(line).c_str()))
                          .arg(QString::fromLatin1(Visible(expected).c_str())));
        }
        else if (kind == "X:")
        {
            closed = true;
        }
        else if (!kind.empty() && kind[0] == '#')
        {
            continue;
        }
        else if (kind == "W:" || kind == "Q:")
        {
            anythingGoes = kind == "Q:";
            break; // silent: fall through to waiting for the hang-up
        }
        else
        {
            Fault(QStringLiteral("row %1: unknown row \"%2\"").arg(row).arg(m_script[row]));
        }
    }
    if (!closed)
    {
        flush();
        // The client should send nothing more and hang up.
        std::string extra = m_pending;
        for (;;)
        {
            if (!WaitReadable(fd, kSafetyMs))
            {
                Fault("the client did not hang up");
                break;
            }
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            extra.append(buffer, static_cast<std::size_t>(n));
        }
        if (!extra.empty() && !anythingGoes)
            Fault(QStringLiteral("the client sent more: \"%1\"")
                      .arg(QString::fromLatin1(Visible(extra).c_str())));
    }
    ::close(fd);
}

platform::SocketFactory PieceSocketFactory(std::size_t pieceSize, std::chrono::milliseconds timeLimit)
{
    return [pieceSize, timeLimit]
    { return std::make_unique<PieceSocket>(std::make_unique<platform::TcpSocket>(timeLimit), pieceSize); };
}

platform::SocketFactory PretendTlsFactory(std::size_t pieceSize, std::chrono::milliseconds timeLimit,
                                          QStringList* tlsHosts)
{
    return [pieceSize, timeLimit, tlsHosts]
    {
        return std::make_unique<PretendTlsSocket>(
            std::make_unique<PieceSocket>(std::make_unique<platform::TcpSocket>(timeLimit), pieceSize),
            tlsHosts);
    };
}

namespace
{

class RedirectSocket : public PieceSocket
{
  public:
    RedirectSocket(std::unique_ptr<platform::StreamSocket> inner, unsigned port)
        : PieceSocket(std::move(inner), 0), m_port(port)
    {
    }
    bool Connect(const std::string& host, unsigned) override { return PieceSocket::Connect(host, m_port); }

  private:
    unsigned m_port;
};

} // namespace

platform::SocketFactory RedirectFactory(platform::SocketFactory inner, unsigned port)
{
    return [inner, port] { return std::make_unique<RedirectSocket>(inner(), port); };
}

QStringList ReadMailLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList rows;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            rows << QString::fromLatin1(line);
    return rows;
}

FullListener::FullListener()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 0) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    // With a backlog of 0 one connection fills the queue; later SYNs are dropped.
    m_fillerFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fillerFd >= 0)
        ::connect(m_fillerFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

FullListener::~FullListener()
{
    if (m_fillerFd >= 0)
        ::close(m_fillerFd);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

unsigned UnusedPort()
{
    unsigned port = 0;
    const int fd = ListenOnLoopback(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}
