#pragma once
// The socket's failure kinds as QtTest columns, named in failure messages.

#include "platform/net/NetError.h"

#include <QMetaType>
#include <QtTest>

#include <iterator>

Q_DECLARE_METATYPE(platform::NetError)

namespace platform
{

inline char* toString(NetError kind)
{
    static const char* const kNames[] = {"None",
                                         "HostNotFound",
                                         "Refused",
                                         "Unreachable",
                                         "TimedOut",
                                         "SilentPeer",
                                         "TlsHandshake",
                                         "CertificateUntrusted",
                                         "CertificateOtherHost",
                                         "NoStartTls",
                                         "Closed",
                                         "Stopped"};
    const auto index = static_cast<std::size_t>(kind);
    return qstrdup(index < std::size(kNames) ? kNames[index] : "?");
}

} // namespace platform
