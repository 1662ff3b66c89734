#pragma once
// A server on loopback, for one connection, that answers a few client lines
// and then keeps the client waiting: it trickles its last reply out a byte at
// a time with a pause between the bytes (each byte keeps the client's step
// alive, so only a limit on the whole operation or a stop ends the wait), or
// says nothing at all when that reply is empty. Records the client's lines.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TricklePeer
{
  public:
    // One step: read client lines up to one that starts with `awaited`
    // (none when empty), then send `reply` at once.
    struct Step
    {
        std::string awaited;
        std::string reply;
    };

    TricklePeer(std::vector<Step> steps, std::string trickled, std::chrono::milliseconds pause)
        : m_steps(std::move(steps)), m_trickled(std::move(trickled)), m_pause(pause)
    {
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listenFd < 0 ||
            ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listenFd, 1) != 0 ||
            ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~TricklePeer()
    {
        m_bQuit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listenFd >= 0)
            ::close(m_listenFd);
    }
    TricklePeer(const TricklePeer&) = delete;
    TricklePeer& operator=(const TricklePeer&) = delete;

    unsigned Port() const { return m_port; }
    // All steps are done: the client waits for the last reply.
    bool IsHolding() const { return m_bHolding; }
    // The client closed the connection.
    bool HungUp() const { return m_bHungUp; }
    int BytesTrickled() const { return m_nTrickled; }
    std::vector<std::string> ClientLines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

  private:
    // Waits up to `ms` for the client; false when it hung up or the peer ends.
    bool Wait(int fd, int ms, std::string& received)
    {
        pollfd p{fd, POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_bQuit && std::chrono::steady_clock::now() < end)
        {
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
            {
                m_bHungUp = true;
                return false;
            }
            received.append(buffer, static_cast<std::size_t>(n));
            std::size_t lineEnd;
            while ((lineEnd = received.find("\r\n")) != std::string::npos)
            {
                std::lock_guard lock(m_mutex);
                m_lines.push_back(received.substr(0, lineEnd));
                received.erase(0, lineEnd + 2);
            }
            return true;
        }
        return !m_bQuit;
    }

    bool ReadUpTo(int fd, const std::string& awaited, std::string& received, std::size_t& seen)
    {
        for (;;)
        {
            {
                std::lock_guard lock(m_mutex);
                for (; seen < m_lines.size(); ++seen)
                    if (m_lines[seen].rfind(awaited, 0) == 0)
                    {
                        ++seen;
                        return true;
                    }
            }
            if (!Wait(fd, 100, received) && (m_bHungUp || m_bQuit))
                return false;
        }
    }

    void Run()
    {
        int fd = -1;
        pollfd p{m_listenFd, POLLIN, 0};
        while (!m_bQuit && fd < 0)
            if (::poll(&p, 1, 50) > 0)
                fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        std::string received;
        std::size_t seen = 0;
        bool open = true;
        for (const Step& step : m_steps)
        {
            if (!step.awaited.empty() && !ReadUpTo(fd, step.awaited, received, seen))
            {
                open = false;
                break;
            }
            ::send(fd, step.reply.data(), step.reply.size(), MSG_NOSIGNAL);
        }
        m_bHolding = open;
        for (std::size_t i = 0; open && !m_bQuit && !m_bHungUp;)
        {
            // Between two bytes: note what the client says, and whether it left.
            Wait(fd, static_cast<int>(m_pause.count()), received);
            if (m_bHungUp || m_bQuit || m_trickled.empty())
                continue;
            if (::send(fd, m_trickled.data() + i, 1, MSG_NOSIGNAL) != 1)
                break;
            ++m_nTrickled;
            i = (i + 1) % m_trickled.size();
        }
        ::close(fd);
    }

    std::vector<Step> m_steps;
    std::string m_trickled;
    std::chrono::milliseconds m_pause;
    int m_listenFd = -1;
    unsigned m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::atomic<bool> m_bQuit{false};
    std::atomic<bool> m_bHolding{false};
    std::atomic<bool> m_bHungUp{false};
    std::atomic<int> m_nTrickled{0};
};
