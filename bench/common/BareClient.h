#pragma once
// A POP3 client for the benchmarks that does nothing but the dialogue and
// reading the bytes: the yardstick the program's clients are measured against.

#include <algorithm>
#include <cstddef>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// The POP3 dialogue with nothing but reading: status lines up to CR LF, a
// message up to its terminator, searched only in the bytes that are new.
class BareClient
{
  public:
    bool Connect(unsigned port)
    {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        if (getaddrinfo("127.0.0.1", std::to_string(port).c_str(), &hints, &list) != 0)
            return false;
        m_fd = socket(list->ai_family, SOCK_STREAM, 0);
        const bool ok = m_fd >= 0 && connect(m_fd, list->ai_addr, list->ai_addrlen) == 0;
        // As the clients do: each command goes out at once.
        int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        freeaddrinfo(list);
        return ok;
    }
    ~BareClient()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    void Send(const std::string& command) { (void)!send(m_fd, command.data(), command.size(), MSG_NOSIGNAL); }
    bool ReadUntil(const char* terminator, std::size_t length, std::string* line = nullptr)
    {
        std::size_t from = 0;
        for (;;)
        {
            const auto found = std::search(m_pending.begin() + static_cast<long>(from), m_pending.end(),
                                           terminator, terminator + length);
            if (found != m_pending.end())
            {
                const std::size_t end = static_cast<std::size_t>(found - m_pending.begin()) + length;
                if (line)
                    line->assign(m_pending, 0, end);
                m_pending.erase(0, end);
                return true;
            }
            // Only the last bytes can start a terminator.
            if (m_pending.size() >= length && !line)
                m_pending.erase(0, m_pending.size() - (length - 1));
            from = m_pending.size() >= length ? m_pending.size() - (length - 1) : 0;
            const ssize_t n = recv(m_fd, m_buffer, sizeof m_buffer, 0);
            if (n <= 0)
                return false;
            m_pending.append(m_buffer, static_cast<std::size_t>(n));
        }
    }
    bool Line(std::string* line = nullptr) { return ReadUntil("\r\n", 2, line); }

  private:
    int m_fd = -1;
    std::string m_pending;
    char m_buffer[65536];
};
