#pragma once
// Why a connection failed, as the socket layer saw it. The mail layer turns
// these into the user's texts and the adult's advice; nothing above decides
// by the words of a failure.

namespace platform
{

enum class NetError
{
    None,
    HostNotFound,         // the name gives no address
    Refused,              // an address answered that nothing listens on the port
    Unreachable,          // no route to the host or its network
    TimedOut,             // connecting took longer than the time limit
    SilentPeer,           // connected, but the peer sent nothing in time
    TlsHandshake,         // the peer answered, but not with a TLS handshake we could finish
    CertificateUntrusted, // the certificate does not chain to a trusted authority
    CertificateOtherHost, // the certificate is for another host
    NoStartTls,           // the server does not offer to start TLS, or refused it
    Closed,               // the peer closed or reset the connection
    Stopped,              // our own side stopped the work
};

} // namespace platform
