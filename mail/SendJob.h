#pragma once
// What the send thread needs, copied when sending starts: the thread reads
// no store, so the screens may go on using them while it works.

#include "mail/OAuthAccount.h"
#include "mail/PictureMail.h"
#include "mail/SendChannel.h"
#include "mail/SentCopy.h"
#include "platform/net/Socket.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SendJob
{
    std::string m_strServer; // the sender's own SMTP server, else the default one
    std::string m_strLogin;  // the sender's account, for servers that want a login
    std::string m_strPassword;
    // The sender's sign-in with the provider, when the account has one: SMTP
    // logs in with its access token instead of the password.
    std::optional<OAuthAccount> m_oauth;
    std::string m_strFrom; // the sender's address
    std::string m_strTo;   // the recipient's address
    // The sender's parent, who gets a blind copy on the same delivery; empty for none.
    std::string m_strBlindCopy;
    std::string m_strOutgoing; // the symbol line, sent as the plain-text part unchanged
    // The picture mail's page: the sender's name and a picture for each word of
    // the line, in order. With m_bPlainOnly the line goes alone.
    std::string m_strSenderName;
    std::string m_strRecipientLanguage; // the page's last line is in this language
    std::vector<SymbolPicture> m_arrPictures;
    bool m_bPlainOnly = false;
    // Makes the Message-ID and the boundaries; a fresh one when empty. A
    // letter sent again keeps its own, so that a copy the server took before
    // can be told by its Message-ID.
    std::string m_strUniqueText;
    // The IMAP account whose folder for sent mail gets a copy once the
    // server has the letter; none wanted when its server is empty.
    SentCopyAccount m_sentCopy;
    // How connections are made; empty for plain TCP with `m_limits`.
    platform::SocketFactory m_socketFactory;
    platform::SocketLimits m_limits;
};

// The send worker: delivers the job's message over SMTP, posts its progress
// and its result through the channel, and ends. Shows nothing itself; the
// screen shows what it reports. `channel` is shared, so that it outlives the
// screen.
int SendThreadProc(SendJob job, std::shared_ptr<CSendChannel> channel);
