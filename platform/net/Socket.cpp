#include "platform/net/Socket.h"

#include "platform/net/TcpSocket.h"

namespace platform
{

SocketFactory TcpSocketFactory(std::chrono::milliseconds timeLimit)
{
    return [timeLimit] { return std::make_unique<TcpSocket>(timeLimit); };
}

} // namespace platform
