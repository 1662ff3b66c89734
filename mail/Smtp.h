#pragma once
// SMTP client: HELO, then MAIL, RCPT and DATA for each message, then QUIT.
// On a server written with TLS (see ServerText.h) it says EHLO instead, starts
// TLS where asked and logs in with AUTH PLAIN or AUTH LOGIN before MAIL (or,
// given an access token, AUTH OAUTHBEARER or XOAUTH2; see BearerSasl.h). On a
// server text without TLS it says EHLO too (HELO when the server does not know
// it), starts TLS when STARTTLS is offered and then logs in when AUTH is
// offered; without STARTTLS it sends without a login, as such a server always
// took mail. A password is never sent without TLS: when the server then
// refuses the sender or a recipient for want of a login, that is the failure.
// Every failure leaves its kind and a short English text that the caller shows
// unchanged.

#include "mail/InternetMessage.h"
#include "mail/MailClient.h"

#include <memory>
#include <string>
#include <vector>

enum SmtpReplyKind
{
    SMTP_GENERAL = 0, // 250
    SMTP_CONNECT = 1, // 220
    SMTP_DATA = 2,    // 354
    SMTP_QUIT = 3,    // 221
};

// The message as a server took it in the data phase, after SendMail: the
// header block with the mailer line, the empty line and the body up to the
// final dot, with the data phase's extra dots taken off again.
std::string SubmittedMessage(const CInternetMessage& message);

class CSMTP : public MailClient
{
  public:
    // A host name or address and a port: plain SMTP with HELO, no login.
    CSMTP(const std::string& serverName, unsigned port);
    // The server field as stored (any form of ServerText.h) and the account
    // for AUTH on a TLS connection. An invalid text makes Connect fail.
    CSMTP(const std::string& serverText, const std::string& login, const std::string& password);
    ~CSMTP() override;

    bool Connect();
    // Sends one message; its header block, date and body are rewritten. The
    // blind recipients get it on the same delivery; one of them refused does
    // not make the send fail, and when every recipient written to is refused
    // the data is not sent, so that no blind copy goes of a letter nobody got.
    bool SendMail(CInternetMessage& message);
    bool Disconnect();
    // After Connect: whether the server takes 8-bit text declared as such
    // (8BITMIME). A message with 8-bit bytes for one that does not should
    // carry its text quoted-printable.
    bool TakesEightBitMime() const { return m_eightBitMime; }
    // After Connect: whether the server took the login (AUTH). Without one,
    // the server may still take mail: its own users', or after MAIL.
    bool IsLoggedIn() const { return m_loggedIn; }
    // After Connect: a login was given but kept back, for want of TLS.
    bool IsLoginWithheld() const { return m_loginWithheld; }

  protected:
    bool PrepareMessage(CInternetMessage& message);

  private:
    bool TransmitMessage(CInternetMessage& message);
    // `lines`, when given, receives the reply's lines without their codes.
    bool ReadReply(SmtpReplyKind kind, std::vector<std::string>* lines = nullptr);
    // The code of a whole reply, or 0 when none could be read.
    int ReadCode(std::vector<std::string>* lines = nullptr);
    bool Ehlo(std::vector<std::string>& extensions);
    bool SecureAndLogIn();
    // EHLO (or HELO for a server without it), STARTTLS when offered, and the
    // login when TLS is on and AUTH is offered.
    bool SecureWhenOffered();
    bool StartTlsAndEhlo(std::vector<std::string>& extensions);
    bool Authenticate(const std::vector<std::string>& extensions);
    // AUTH OAUTHBEARER or XOAUTH2 with the access token, on TLS only.
    bool AuthenticateWithToken(const std::vector<std::string>& extensions);
    // A refusal of the sender or a recipient that asks for a login we kept
    // back becomes the failure of sending without TLS.
    void TellWithheldLogin(const std::vector<std::string>& reply);

    bool m_startTlsWhenOffered = false;
    bool m_loginWithheld = false; // a login was given, but no TLS to send it over
    bool m_eightBitMime = false;
    bool m_loggedIn = false;
    std::string m_login;
    std::string m_password;
};
