#pragma once
// Signing a mail account in with its provider (OAuth 2.0 for a program on
// the adult's computer): the provider's page opened in the system browser,
// the browser's return taken on a loopback address of our own
// (http://127.0.0.1:PORT/), the state checked and the code exchanged for
// tokens with its PKCE verifier. The protocol is mail/'s; this holds the
// listening socket and the time limit.

#include "mail/OAuthClient.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace users
{

// How long the adult has to sign in at the provider.
inline constexpr std::chrono::minutes kSignInTimeLimit{5};

class COAuthSignIn : public QObject
{
    Q_OBJECT

  public:
    // `done` is called once, on this thread: the tokens, or "" and a
    // Norwegian sentence for the adult.
    using Done = std::function<void(const OAuthResult& result, const QString& problem)>;

    COAuthSignIn(QObject* parent, Done done);
    ~COAuthSignIn() override;

    // Opens the provider's sign-in page for `loginHint`. False, with `done`
    // called, when no loopback port could be had or no browser started.
    bool Start(const OAuthEndpoints& endpoints, const std::string& loginHint);

  private:
    void OnConnection();
    void OnRequest(QTcpSocket* socket);
    void Exchange(const std::string& code);
    void Finish(const OAuthResult& result, const QString& problem);

    Done m_done;
    QTcpServer* m_server;
    QTimer* m_timer;
    OAuthEndpoints m_endpoints;
    std::string m_redirect;
    std::string m_verifier;
    std::string m_state;
    bool m_finished = false;
    bool m_codeTaken = false;
    std::thread m_exchange;
};

} // namespace users
