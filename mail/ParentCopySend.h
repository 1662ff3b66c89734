#pragma once
// Sending a copy for a parent that waits (model/ParentCopies.h): the job,
// made on the window thread from the stores, and the worker that delivers it
// with the send worker's contract (SendChannel.h: the same progress codes and
// result), through the child's own account.

#include "mail/SendChannel.h"
#include "platform/net/Socket.h"

#include <memory>
#include <string>

class CEmail;
struct CStores;

struct ParentCopyJob
{
    std::string m_strServer; // the child's own SMTP server, else the default one
    std::string m_strLogin;  // the child's account, for servers that want a login
    std::string m_strPassword;
    std::string m_strFrom; // the child's address
    std::string m_strTo;   // the parent's
    std::string m_strCopy; // the copy as it waits
    // How connections are made; empty for plain TCP with `m_limits`.
    platform::SocketFactory m_socketFactory;
    platform::SocketLimits m_limits;
};

// The job for a waiting copy; the child is found by address, as it is now.
ParentCopyJob MakeParentCopyJob(const CStores& stores, const CEmail& copy);

// Delivers the copy over SMTP, posts its progress and result through the
// channel, and ends. A copy that is not one the program made is a failure.
int SendParentCopyThreadProc(ParentCopyJob job, std::shared_ptr<CSendChannel> channel);
