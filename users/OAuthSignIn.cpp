#include "users/OAuthSignIn.h"

#include "mail/OAuthRedirect.h"
#include "platform/Pkce.h"
#include "platform/gui/SystemBrowser.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace users
{
namespace
{

// A browser's request head is a few hundred bytes; more is not a browser.
constexpr qsizetype kLargestRequest = 16 * 1024;

const QString kNoBrowser = QStringLiteral("Nettleseren kunne ikke åpnes for å logge inn.");
const QString kNoPort = QStringLiteral("Vimlo fikk ikke tatt imot svaret fra tilbyderen (ingen ledig port).");
const QString kTooLate = QStringLiteral("Innloggingen tok for lang tid. Prøv igjen.");
const QString kRefused = QStringLiteral("Tilbyderen godtok ikke innloggingen.");
const QString kNotExchanged = QStringLiteral("Innloggingen kunne ikke fullføres hos tilbyderen.");

} // namespace

COAuthSignIn::COAuthSignIn(QObject* parent, Done done)
    : QObject(parent), m_done(std::move(done)), m_server(new QTcpServer(this)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { Finish({}, kTooLate); });
    connect(m_server, &QTcpServer::newConnection, this, &COAuthSignIn::OnConnection);
}

COAuthSignIn::~COAuthSignIn()
{
    // The exchange ends within its connection's time limits.
    if (m_exchange.joinable())
        m_exchange.join();
}

bool COAuthSignIn::Start(const OAuthEndpoints& endpoints, const std::string& loginHint)
{
    m_endpoints = endpoints;
    // Loopback only, and a port the system picks (RFC 8252, 7.3).
    if (!m_server->listen(QHostAddress::LocalHost, 0))
    {
        Finish({}, kNoPort);
        return false;
    }
    m_redirect = "http://127.0.0.1:" + std::to_string(m_server->serverPort()) + "/";
    const platform::PkcePair pkce = platform::MakePkcePair();
    m_verifier = pkce.verifier;
    m_state = platform::MakeOAuthState();
    m_timer->start(kSignInTimeLimit);
    const std::string url = AuthorizationUrl(endpoints, m_redirect, m_state, pkce.challenge, loginHint);
    if (!platform::OpenInBrowser(QString::fromStdString(url)))
    {
        Finish({}, kNoBrowser);
        return false;
    }
    return true;
}

void COAuthSignIn::OnConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection())
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRequest(socket); });
    }
}

void COAuthSignIn::OnRequest(QTcpSocket* socket)
{
    // The request head may come in pieces: it is kept on the socket until whole.
    const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (head.size() > kLargestRequest)
    {
        socket->abort();
        return;
    }
    if (!head.contains("\r\n\r\n"))
    {
        socket->setProperty("head", head);
        return;
    }
    const RedirectRequest request = ReadRedirectRequest(head.toStdString(), m_state);
    if (request.outcome == RedirectRequest::Outcome::NotOurs || m_finished || m_codeTaken)
    {
        // A favicon, a second tab, or a request after the answer: nothing for us.
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const bool code = request.outcome == RedirectRequest::Outcome::Code;
    const std::string page = RedirectAnswerPage(code);
    socket->write(page.data(), static_cast<qint64>(page.size()));
    socket->disconnectFromHost();
    // Another state is a request this sign-in did not make: it goes on waiting.
    if (request.outcome == RedirectRequest::Outcome::WrongState)
        return;
    if (!code)
    {
        Finish({}, kRefused);
        return;
    }
    m_codeTaken = true;
    m_server->close();
    Exchange(request.code);
}

void COAuthSignIn::Exchange(const std::string& code)
{
    const OAuthEndpoints endpoints = m_endpoints;
    const std::string verifier = m_verifier, redirect = m_redirect;
    m_exchange = std::thread(
        [this, endpoints, code, verifier, redirect]
        {
            const OAuthResult result = ExchangeAuthorizationCode(endpoints, code, verifier, redirect);
            QMetaObject::invokeMethod(
                this, [this, result] { Finish(result, result.ok ? QString() : kNotExchanged); },
                Qt::QueuedConnection);
        });
}

void COAuthSignIn::Finish(const OAuthResult& result, const QString& problem)
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer->stop();
    m_server->close();
    m_done(result, problem);
}

} // namespace users
