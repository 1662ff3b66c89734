#include "platform/net/Socket.h"

#include "platform/net/TcpSocket.h"

namespace platform
{

SocketFactory TcpSocketFactory(std::chrono::milliseconds timeLimit)
{
    return TcpSocketFactory(SocketLimits{timeLimit, kOperationLimit});
}

SocketFactory TcpSocketFactory(SocketLimits limits)
{
    return [limits] { return std::make_unique<TcpSocket>(limits); };
}

} // namespace platform
