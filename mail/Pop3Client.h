#pragma once
// POP3 client: USER and PASS, STAT, RETR, DELE and QUIT. No APOP. On a server
// written with TLS (see ServerText.h) the conversation runs over TLS from the
// first byte or after STLS. On a server text without TLS it asks CAPA first and
// starts TLS with STLS when the server offers it, so that the password does
// not cross the network in the clear where it need not. Every failure leaves
// its kind and a short English text that the caller shows unchanged.
// Given an access token, it logs in with AUTH OAUTHBEARER or XOAUTH2 (RFC
// 5034, BearerSasl.h) instead of USER and PASS, on TLS only.

#include "mail/InternetMessage.h"
#include "mail/MailClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

enum Pop3Step
{
    POP3_GREETING = 0,
    POP3_USER = 1,
    POP3_PASSWORD = 2,
    POP3_STAT = 3,
    POP3_RETRIEVE = 4,
    POP3_DELETE = 5,
    POP3_QUIT = 6,
    POP3_RESET = 7,
    POP3_LIST = 8,
    POP3_TOP = 9,
    POP3_UIDL = 10,
    POP3_CAPA = 11,
    POP3_AUTH = 12,
};

class CPop3Client : public MailClient
{
  public:
    // A host name or address and a port: plain POP3, USER right after the
    // greeting.
    CPop3Client(const std::string& serverName, unsigned port, const std::string& login = std::string(),
                const std::string& password = std::string());
    // The server field as stored (any form of ServerText.h). An invalid text
    // makes Connect fail. A text that asks for no TLS still gets it when the
    // server offers STLS.
    CPop3Client(const std::string& serverText, const std::string& login, const std::string& password);
    ~CPop3Client() override;

    // Replaces both only when both are given.
    void SetCredentials(const std::optional<std::string>& login, const std::optional<std::string>& password);

    // Connects and logs in.
    bool Connect();
    // The count from STAT, or -1.
    int GetMessageCount();
    // Message `number` (from 1) into `message`; recipients already in it stay.
    // A message beyond the size limit fails, as does one the server refuses;
    // after these the session goes on (see IsSessionLost). A message missing
    // a header is kept, without a sender or with the time it was read.
    bool RetrieveMessage(int number, CInternetMessage& message);
    // The size in octets the server gives for a message (LIST).
    bool GetMessageSize(int number, std::uint64_t& size);
    // The sender address from a message's headers alone (TOP n 0).
    bool GetMessageSender(int number, std::string& sender);
    // Every message's unique id by its number (UIDL); false on a server
    // without them.
    bool GetUniqueIds(std::map<int, std::string>& ids);
    // Marks a message for deletion; it goes when QUIT is answered.
    bool DeleteMessage(int number);
    bool Disconnect();
    // Unmarks every message marked for deletion (RSET); a QUIT after it
    // deletes nothing.
    bool Rset();
    // Closes the connection without QUIT: the server then deletes nothing.
    void Abort();
    // True when the last failure broke the conversation (a broken or closed
    // connection, a reply out of step): nothing more can be done in this
    // session. False after a failure that concerned one message alone.
    bool IsSessionLost() const;

  private:
    bool CheckReply(Pop3Step step);
    // After a positive status line: appends it and the lines after it up to
    // the dot to `text`. TooLong when they went beyond the limit and were
    // dropped (the session goes on); Broken gives the connection up.
    ReplyReader::Status ReadMultiLine(std::string& text);
    bool StartTls();
    // CAPA, and STLS when it is offered. A server without CAPA, or one that
    // offers no STLS, stays plain; one that offers STLS and then fails it
    // gets no password.
    // CAPA's lines after the status line, without the final dot; false
    // when the server refused CAPA or the reply could not be read.
    // CheckReply's halves: the status line off the wire, and what it says.
    bool ReadStatusLine();
    bool JudgeReply(Pop3Step step);
    bool Capabilities(std::string& lines);
    bool LoginWithToken();
    bool StartTlsWhenOffered();

    std::string m_lastReply; // the last status line
    std::string m_login;
    std::string m_password;
    bool m_startTlsWhenOffered = false;
};
