#pragma once
// IMAP client for receiving: logs in (LOGIN, or AUTHENTICATE PLAIN where
// LOGIN is disabled), selects INBOX, lists and fetches messages by UID
// without marking them, and later marks them \Seen or moves them into a
// folder. For a sent letter's copy it lists the folders, makes one and
// puts a message into it (ImapFolders.cpp). On a server written with TLS (see ServerText.h) the conversation
// runs over TLS from the first byte or after STARTTLS. Every failure leaves
// its kind and a short English text that the caller shows unchanged.

#include "mail/ImapResponse.h"
#include "mail/InternetMessage.h"
#include "mail/MailClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum ImapStep
{
    IMAP_GREETING = 0,
    IMAP_CAPABILITY = 1,
    IMAP_STARTTLS = 2,
    IMAP_LOGIN = 3,
    IMAP_SELECT = 4,
    IMAP_LIST = 5,
    IMAP_FETCH = 6,
    IMAP_HEADERS = 7,
    IMAP_STORE = 8,
    IMAP_CREATE = 9,
    IMAP_MOVE = 10,
    IMAP_EXPUNGE = 11,
    IMAP_LOGOUT = 12,
    IMAP_FOLDERS = 13,
    IMAP_APPEND = 14,
};

// A folder as LIST names it: its full name and its attributes in capitals
// ("\\SENT", "\\HASNOCHILDREN").
struct ImapFolder
{
    std::string name;
    std::set<std::string> attributes;
};

// A message in the selected mailbox: its UID and its size in octets.
struct ImapMessage
{
    std::uint32_t uid = 0;
    std::uint64_t size = 0;
};

class CImapClient : public MailClient
{
  public:
    // The server field as stored (imaps:// or imap+starttls://, or a bare
    // host:993 / host:143). Any other text makes Connect fail.
    CImapClient(const std::string& serverText, const std::string& login, const std::string& password);
    ~CImapClient() override;

    // Connects, secures the connection and logs in.
    bool Connect();
    // Selects INBOX; then its UIDVALIDITY and message count are known.
    bool SelectInbox();
    // Opens INBOX read-only (EXAMINE): nothing in it can change, not even a
    // flag, for as long as it is open.
    bool ExamineInbox();
    std::uint32_t GetUidValidity() const { return m_uidValidity; }

    // The messages with a UID of `fromUid` or more, in UID order, with their sizes.
    bool ListMessages(std::uint32_t fromUid, std::vector<ImapMessage>& messages);
    // Message `uid` into `message`, without marking it \Seen. A message beyond
    // the size limit fails, as does one the server refuses or no longer has;
    // after these the session goes on (see IsSessionLost). A message missing
    // a header is kept, without a sender or with the time it was read.
    bool FetchMessage(std::uint32_t uid, CInternetMessage& message);
    // Several messages in one command, each handed to `take` as it arrives
    // (by UID), so that a connection that breaks keeps the ones before. A
    // message too large, or no longer there, is simply not handed over.
    // False when the server refused the command or the connection broke.
    using TakeMessage = std::function<void(std::uint32_t uid, CInternetMessage& message)>;
    bool FetchMessages(const std::vector<std::uint32_t>& uids, const TakeMessage& take);
    // The header blocks of these messages by UID, without marking them.
    bool FetchHeaders(const std::vector<std::uint32_t>& uids, std::map<std::uint32_t, std::string>& headers);
    // The UIDs of the messages with a UID of `fromUid` or more (UID SEARCH), in UID order.
    bool SearchUids(std::uint32_t fromUid, std::vector<std::uint32_t>& uids);
    // Only the named header lines of these messages by UID ("FROM", or
    // "FROM MESSAGE-ID"), without marking them.
    bool FetchHeaderFields(const std::vector<std::uint32_t>& uids, const std::string& fields,
                           std::map<std::uint32_t, std::string>& headers);
    // Adds \Seen to these messages.
    bool MarkSeen(const std::vector<std::uint32_t>& uids);
    // Moves these messages (marked \Seen) into `folder`, made when missing:
    // MOVE where the server has it, else COPY, \Deleted and an expunge of
    // these messages alone (UID EXPUNGE, or EXPUNGE when no other message is
    // marked \Deleted; else they stay marked until someone expunges).
    bool MoveTo(const std::vector<std::uint32_t>& uids, const std::string& folder);
    // The full name of the personal folder `name`: under the prefix of the
    // server's personal namespace (Courier keeps every folder under "INBOX."),
    // asked with NAMESPACE where the server has it; `name` itself otherwise.
    // False only when the connection broke.
    bool PersonalFolderName(const std::string& name, std::string& fullName);
    // The account's folders: with `specialUseOnly`, those with a special use
    // (LIST (SPECIAL-USE), RFC 6154), else all of them.
    bool ListFolders(bool specialUseOnly, std::vector<ImapFolder>& folders);
    // Makes `name`; with `specialUse` ("\\Sent") also marks it so, where the
    // server has CREATE-SPECIAL-USE.
    bool CreateFolder(const std::string& name, const std::string& specialUse);
    // Puts `message` (whole lines ended by CR LF) into `folder` with `flags`
    // ("\\Seen").
    bool AppendMessage(const std::string& folder, const std::string& message, const std::string& flags);
    // Whether `folder` holds a message with this Message-ID (angle brackets
    // included); the folder is then selected for reading.
    bool HasMessageId(const std::string& folder, const std::string& messageId, bool& found);
    // LOGOUT and close.
    bool Disconnect();
    // Closes the connection without a word.
    void Abort();

    bool HasCapability(const std::string& name) const { return m_capabilities.count(name) != 0; }
    // True when the last failure broke the conversation: nothing more can be
    // done in this session. False after a failure that concerned one message.
    bool IsSessionLost() const { return !m_connection.IsUsable(); }

  private:
    enum class Read
    {
        Ok,
        TooLarge, // a literal beyond the limit was dropped; the response holds it empty
        Failed,   // the connection is given up and m_lastError says why
    };
    using Untagged = std::function<void(imap::Response&)>;

    // One response off the wire, literals and all, parsed.
    Read ReadResponse(imap::Response& response, ImapStep step);
    // Sends a command in pieces (the later ones each after the server's "+")
    // and reads up to its tagged reply; untagged responses go to `untagged`
    // (and capabilities and mailbox data are noted). True on OK; on NO or
    // BAD the step's error and the session goes on. With `challengeAnswer`,
    // one "+" after the last piece (a SASL error challenge) is answered with
    // it instead of failing.
    bool Command(const std::vector<std::string>& pieces, const std::vector<std::string>& logged,
                 ImapStep step, const Untagged& untagged = {},
                 const std::optional<std::string>& challengeAnswer = std::nullopt);
    bool Command(const std::string& command, ImapStep step, const Untagged& untagged = {})
    {
        return Command({command}, {}, step, untagged);
    }
    void Note(const imap::Response& response);
    bool Login();
    // AUTHENTICATE OAUTHBEARER or XOAUTH2 with the access token.
    bool LoginWithToken();
    bool StartTls();
    // SELECT or EXAMINE INBOX.
    bool OpenInbox(const std::string& command);
    void Fail(ImapStep step);
    void Fail(MailError error);

    std::string m_lastStatus;        // NO or BAD of the last refused command
    bool m_sawTooLarge = false;      // a literal was dropped during the last command
    bool m_lastReadTooLarge = false; // ... in the response being handed on
    std::string m_login;
    std::string m_password;
    unsigned m_tag = 0;
    std::set<std::string> m_capabilities; // in capitals
    std::uint32_t m_uidValidity = 0;
    std::uint32_t m_exists = 0;
};

// A UID set in IMAP's syntax, runs of UIDs written as ranges: "1:4,7,9:10".
std::string ImapUidSet(std::vector<std::uint32_t> uids);
