#include "platform/net/TlsSession.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform
{

namespace
{

// OpenSSL is opened when the first TLS connection is made, not linked: most
// starts of the program make none, and loading it cost a start-up the time of
// a few thousand relocations. Each function used is a pointer of the same
// name here, which the calls below (and OpenSSL's macros) reach before the
// library's own declaration; a function missing from the list would be a link
// error, since the program does not link OpenSSL.
#define VIMLO_OPENSSL_FUNCTIONS(X)                                                                           \
    X(BIO_clear_flags)                                                                                       \
    X(BIO_ctrl)                                                                                              \
    X(BIO_get_new_index)                                                                                     \
    X(BIO_int_ctrl)                                                                                          \
    X(BIO_meth_get_create)                                                                                   \
    X(BIO_meth_get_ctrl)                                                                                     \
    X(BIO_meth_get_destroy)                                                                                  \
    X(BIO_meth_get_puts)                                                                                     \
    X(BIO_meth_new)                                                                                          \
    X(BIO_meth_set_create)                                                                                   \
    X(BIO_meth_set_ctrl)                                                                                     \
    X(BIO_meth_set_destroy)                                                                                  \
    X(BIO_meth_set_puts)                                                                                     \
    X(BIO_meth_set_read)                                                                                     \
    X(BIO_meth_set_write)                                                                                    \
    X(BIO_new)                                                                                               \
    X(BIO_number_read)                                                                                       \
    X(BIO_s_socket)                                                                                          \
    X(BIO_set_flags)                                                                                         \
    X(ERR_clear_error)                                                                                       \
    X(SSL_connect)                                                                                           \
    X(SSL_ctrl)                                                                                              \
    X(SSL_CTX_ctrl)                                                                                          \
    X(SSL_CTX_new)                                                                                           \
    X(SSL_CTX_set_default_verify_paths)                                                                      \
    X(SSL_CTX_set_verify)                                                                                    \
    X(SSL_free)                                                                                              \
    X(SSL_get0_param)                                                                                        \
    X(SSL_get1_peer_certificate)                                                                             \
    X(SSL_get_error)                                                                                         \
    X(SSL_get_rbio)                                                                                          \
    X(SSL_get_verify_result)                                                                                 \
    X(SSL_is_init_finished)                                                                                  \
    X(SSL_new)                                                                                               \
    X(SSL_read)                                                                                              \
    X(SSL_set1_host)                                                                                         \
    X(SSL_set_bio)                                                                                           \
    X(SSL_shutdown)                                                                                          \
    X(SSL_write)                                                                                             \
    X(TLS_client_method)                                                                                     \
    X(X509_free)                                                                                             \
    X(X509_VERIFY_PARAM_set1_ip_asc)                                                                         \
    X(X509_VERIFY_PARAM_set_hostflags)

#define VIMLO_DECLARE_OPENSSL_FUNCTION(name) decltype(&::name) name = nullptr;
VIMLO_OPENSSL_FUNCTIONS(VIMLO_DECLARE_OPENSSL_FUNCTION)
#undef VIMLO_DECLARE_OPENSSL_FUNCTION

// Opens OpenSSL 3 (libssl, which brings libcrypto) and finds every function
// above, once for the process; false when the library or a function is missing.
bool OpenSsl()
{
    static const bool opened = []
    {
        void* library = ::dlopen("libssl.so.3", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
#define VIMLO_FIND_OPENSSL_FUNCTION(name)                                                                    \
    name = reinterpret_cast<decltype(name)>(::dlsym(library, #name));                                        \
    if (name == nullptr)                                                                                     \
        return false;
        VIMLO_OPENSSL_FUNCTIONS(VIMLO_FIND_OPENSSL_FUNCTION)
#undef VIMLO_FIND_OPENSSL_FUNCTION
        return true;
    }();
    return opened;
}

// One client context for the process: it holds the trusted authorities, which
// are read once. OpenSSL allows it to be shared by threads once set up.
SSL_CTX* ClientContext()
{
    static SSL_CTX* const context = []() -> SSL_CTX*
    {
        if (!OpenSsl())
            return nullptr;
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        if (ctx == nullptr)
            return ctx;
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(ctx);
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        return ctx;
    }();
    return context;
}

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE on a
// connection the server has closed and ends the program. This one sends with
// MSG_NOSIGNAL, so a closed connection is an ordinary error.
int BioWrite(BIO* bio, const char* data, int length)
{
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::send(static_cast<int>(BIO_get_fd(bio, nullptr)), data,
                             static_cast<std::size_t>(length), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int BioRead(BIO* bio, char* data, int length)
{
    BIO_clear_retry_flags(bio);
    const ssize_t n =
        ::recv(static_cast<int>(BIO_get_fd(bio, nullptr)), data, static_cast<std::size_t>(length), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

BIO* NoSignalSocketBio(int fd)
{
    static BIO_METHOD* const method = []
    {
        // Everything but reading and writing as OpenSSL's socket BIO does.
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                     "socket without SIGPIPE");
        const BIO_METHOD* base = BIO_s_socket();
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_puts(m, BIO_meth_get_puts(base));
        BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(base));
        BIO_meth_set_create(m, BIO_meth_get_create(base));
        BIO_meth_set_destroy(m, BIO_meth_get_destroy(base));
        return m;
    }();
    BIO* bio = method != nullptr ? BIO_new(method) : nullptr;
    if (bio != nullptr)
        BIO_set_fd(bio, fd, BIO_NOCLOSE);
    return bio;
}

bool IsIpAddress(const std::string& host)
{
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

} // namespace

TlsSession::TlsSession(int fd, std::function<bool(short events)> wait) : m_fd(fd), m_wait(std::move(wait)) {}

TlsSession::~TlsSession()
{
    if (m_ssl != nullptr)
        SSL_free(m_ssl);
}

bool TlsSession::WaitAfter(int result)
{
    short events = 0;
    switch (SSL_get_error(m_ssl, result))
    {
    case SSL_ERROR_WANT_READ:
        events = POLLIN;
        break;
    case SSL_ERROR_WANT_WRITE:
        events = POLLOUT;
        break;
    default:
        return false;
    }
    return m_wait(events);
}

bool TlsSession::Handshake(const std::string& host, NetError& failure)
{
    failure = NetError::TlsHandshake;
    SSL_CTX* context = ClientContext();
    if (context == nullptr || m_fd < 0)
        return false;
    m_ssl = SSL_new(context);
    if (m_ssl == nullptr)
        return false;
    BIO* bio = NoSignalSocketBio(m_fd);
    if (bio == nullptr)
        return false;
    SSL_set_bio(m_ssl, bio, bio);

    // The certificate must name the host as the user wrote it: a name, or an
    // address for a server given by its address.
    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    if (IsIpAddress(host))
    {
        if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1)
            return false;
    }
    else
    {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // SSL_set_tlsext_host_name, without the macro's C cast.
        if (SSL_set1_host(m_ssl, host.c_str()) != 1 ||
            SSL_ctrl(m_ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                     const_cast<char*>(host.c_str())) != 1)
            return false;
    }

    ERR_clear_error();
    for (;;)
    {
        const int rc = SSL_connect(m_ssl);
        if (rc == 1)
            break;
        const int reason = SSL_get_error(m_ssl, rc);
        if (rc < 0 && WaitAfter(rc))
            continue;
        const long verify = SSL_get_verify_result(m_ssl);
        const bool waiting = reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE;
        if (verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH)
            failure = NetError::CertificateOtherHost;
        else if (verify != X509_V_OK)
            failure = NetError::CertificateUntrusted;
        else if (waiting && BIO_number_read(SSL_get_rbio(m_ssl)) == 0)
        {
            // Not a byte came back: the server is silent, not one that
            // speaks something else than TLS.
            failure = NetError::SilentPeer;
        }
        ERR_clear_error();
        return false;
    }
    // SSL_VERIFY_PEER already ended a handshake with a bad certificate; this
    // guards against a server that sent none.
    X509* certificate = SSL_get1_peer_certificate(m_ssl);
    const bool verified = certificate != nullptr && SSL_get_verify_result(m_ssl) == X509_V_OK;
    X509_free(certificate);
    if (!verified)
    {
        failure = NetError::CertificateUntrusted;
        return false;
    }
    failure = NetError::None;
    return true;
}

bool TlsSession::SendAll(std::string_view data)
{
    if (m_ssl == nullptr)
        return false;
    std::size_t sent = 0;
    while (sent < data.size())
    {
        ERR_clear_error();
        const int rc = SSL_write(m_ssl, data.data() + sent,
                                 static_cast<int>(std::min<std::size_t>(data.size() - sent, 1u << 30)));
        if (rc > 0)
        {
            sent += static_cast<std::size_t>(rc);
            continue;
        }
        if (!WaitAfter(rc))
            return false;
    }
    return true;
}

long TlsSession::Receive(char* buffer, std::size_t capacity)
{
    if (m_ssl == nullptr || capacity == 0)
        return -1;
    for (;;)
    {
        ERR_clear_error();
        const int rc = SSL_read(m_ssl, buffer, static_cast<int>(std::min<std::size_t>(capacity, 1u << 30)));
        if (rc > 0)
            return rc;
        if (SSL_get_error(m_ssl, rc) == SSL_ERROR_ZERO_RETURN)
            return 0; // the server closed the TLS session cleanly
        if (!WaitAfter(rc))
            return -1;
    }
}

void TlsSession::Shutdown()
{
    if (m_ssl != nullptr && SSL_is_init_finished(m_ssl))
    {
        ERR_clear_error();
        SSL_shutdown(m_ssl);
        ERR_clear_error();
    }
}

} // namespace platform
