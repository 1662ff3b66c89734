#include "mail/ImapClient.h"

#include "mail/BearerSasl.h"
#include "mail/MailLimits.h"
#include "mail/PictureMail.h"
#include "platform/AsciiText.h"
#include "platform/Base64.h"
#include "platform/Clock.h"

#include <algorithm>
#include <iterator>

namespace
{

// What a step's NO or BAD means.
const MailError kStepErrors[] = {
    {MailErrorKind::Connect, "Server didn't connect"},
    {MailErrorKind::Refused, "CAPABILITY failed"},
    {MailErrorKind::Tls, "IMAP server refused STARTTLS", platform::NetError::NoStartTls},
    {MailErrorKind::Login, "Invalid username/password combination"},
    {MailErrorKind::Refused, "INBOX couldn't be selected"},
    {MailErrorKind::Refused, "Message list couldn't be retrieved"},
    {MailErrorKind::Refused, "FETCH failed"},
    {MailErrorKind::Refused, "Could not read the message's headers"},
    {MailErrorKind::Refused, "Could not mark the messages as seen"},
    {MailErrorKind::Refused, "Could not create the folder"},
    {MailErrorKind::Refused, "Could not move the messages"},
    {MailErrorKind::Refused, "Could not EXPUNGE the messages"},
    {MailErrorKind::Refused, "Error while logging out"},
    {MailErrorKind::Refused, "Could not list the folders"},
    {MailErrorKind::Refused, "Could not put the message in the folder"},
};

// What each step answers, to name it when the reply makes no sense.
const char* const kStepNames[] = {"greeting",  "CAPABILITY", "STARTTLS",  "LOGIN",     "SELECT",
                                  "UID FETCH", "UID FETCH",  "UID FETCH", "UID STORE", "CREATE",
                                  "UID MOVE",  "EXPUNGE",    "LOGOUT",    "LIST",      "APPEND"};

static_assert(std::size(kStepErrors) == IMAP_APPEND + 1 && std::size(kStepNames) == IMAP_APPEND + 1);

// At most this many UIDs go into one command, so that no line grows beyond
// what servers take.
constexpr std::size_t kUidsPerCommand = 500;

std::optional<std::uint32_t> Number(const imap::Value& value)
{
    if (value.type != imap::Value::Type::Number || value.text.size() > 10)
        return std::nullopt;
    const unsigned long long number = std::stoull(value.text);
    if (number > UINT32_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

// The number after `name` in a response code such as "UIDVALIDITY 3857529045".
std::optional<std::uint32_t> CodeNumber(const std::string& code, const std::string& name)
{
    if (code.size() <= name.size() + 1 ||
        platform::ToUpperAscii(code.substr(0, name.size() + 1)) != name + " ")
        return std::nullopt;
    const std::string digits = code.substr(name.size() + 1);
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const unsigned long long number = std::stoull(digits);
    return number > UINT32_MAX ? std::nullopt
                               : std::optional<std::uint32_t>(static_cast<std::uint32_t>(number));
}

// The item named `name` in a FETCH response's list ("UID 7 RFC822.SIZE 2101").
imap::Value* FetchItem(imap::Response& response, const std::string& name)
{
    if (response.name != "FETCH" || response.values.size() != 1 ||
        response.values[0].type != imap::Value::Type::List)
        return nullptr;
    auto& items = response.values[0].items;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2)
    {
        if (items[i].type == imap::Value::Type::Atom && platform::ToUpperAscii(items[i].text) == name)
            return &items[i + 1];
    }
    return nullptr;
}

std::optional<std::uint32_t> FetchUid(imap::Response& response)
{
    const imap::Value* uid = FetchItem(response, "UID");
    return uid ? Number(*uid) : std::nullopt;
}

// A login string as IMAP writes it: quoted when it is plain 7-bit text,
// otherwise a literal (the piece is then cut after "{n}").
void AppendAstring(std::vector<std::string>& pieces, std::vector<std::string>& logged,
                   const std::string& text, bool secret)
{
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c > 0 && static_cast<unsigned char>(c) < 128; });
    if (plain)
    {
        std::string quoted = "\"";
        for (const char c : text)
        {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        pieces.back() += quoted;
        logged.back() += secret ? "***" : quoted;
        return;
    }
    const std::string size = "{" + std::to_string(text.size()) + "}\r\n";
    pieces.back() += size;
    logged.back() += size;
    pieces.push_back(text);
    logged.push_back(secret ? "***" : text);
}

// Calls `run` with the UID sets of `uids`, a bounded number at a time; stops
// at the first that fails.
template <typename Run> bool ForUidSets(const std::vector<std::uint32_t>& uids, Run run)
{
    for (std::size_t i = 0; i < uids.size(); i += kUidsPerCommand)
    {
        const auto end =
            uids.begin() + static_cast<std::ptrdiff_t>(std::min(uids.size(), i + kUidsPerCommand));
        if (!run(ImapUidSet(std::vector<std::uint32_t>(uids.begin() + static_cast<std::ptrdiff_t>(i), end))))
            return false;
    }
    return true;
}

} // namespace

std::string ImapUidSet(std::vector<std::uint32_t> uids)
{
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    std::string set;
    for (std::size_t i = 0; i < uids.size();)
    {
        std::size_t j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
            ++j;
        if (!set.empty())
            set += ',';
        set += std::to_string(uids[i]);
        if (j > i)
            set += ':' + std::to_string(uids[j]);
        i = j + 1;
    }
    return set;
}

namespace
{

UsableServer ImapServer(const std::string& serverText)
{
    UsableServer server;
    server.usable =
        ParseServerText(serverText, MailProtocol::Pop3, server.server) == ServerTextProblem::None &&
        server.server.imap && server.server.security != MailSecurity::Plain;
    return server;
}

} // namespace

CImapClient::CImapClient(const std::string& serverText, const std::string& login, const std::string& password)
    : MailClient(ImapServer(serverText)), m_login(login), m_password(password)
{
}

CImapClient::~CImapClient()
{
    if (m_connected)
        Disconnect();
}

void CImapClient::Fail(ImapStep step)
{
    m_lastError = kStepErrors[step];
}

void CImapClient::Fail(MailError error)
{
    m_lastError = std::move(error);
}

CImapClient::Read CImapClient::ReadResponse(imap::Response& response, ImapStep step)
{
    std::string bytes;
    Read result = Read::Ok;
    const std::size_t limit = m_connection.ReplyLimit();
    for (;;)
    {
        std::string line;
        const auto status = m_connection.ReadLine(line, limit);
        if (status != ReplyReader::Status::Ok)
        {
            Fail(status == ReplyReader::Status::TooLong
                     ? MailError{MailErrorKind::TooLong, "Server reply too long"}
                     : m_connection.Broken());
            m_connection.Abandon();
            return Read::Failed;
        }
        // A line that ends in a bare line feed is taken as ended properly.
        if (line.size() < 2 || line[line.size() - 2] != '\r')
            line.insert(line.size() - 1, 1, '\r');
        bytes += line;
        const std::optional<std::size_t> literal =
            imap::LiteralAtEnd(std::string_view(line).substr(0, line.size() - 2));
        if (!literal)
            break;
        if (*literal > limit || bytes.size() + *literal > limit)
        {
            // Too large to take in: dropped, so that the session goes on; the
            // response is read on as if the literal were empty.
            if (m_connection.SkipCount(*literal) != ReplyReader::Status::Ok)
            {
                Fail(m_connection.Broken());
                m_connection.Abandon();
                return Read::Failed;
            }
            bytes.erase(bytes.rfind('{'));
            bytes += "{0}\r\n";
            result = Read::TooLarge;
        }
        else if (m_connection.ReadCount(bytes, *literal) != ReplyReader::Status::Ok)
        {
            Fail(m_connection.Broken());
            m_connection.Abandon();
            return Read::Failed;
        }
    }
    std::optional<imap::Response> parsed = imap::ParseResponse(bytes);
    if (!parsed)
    {
        // Not IMAP, or not in step with us: nothing after it can be trusted.
        Fail({MailErrorKind::Protocol, std::string("Unexpected server reply to ") + kStepNames[step]});
        m_connection.Abandon();
        return Read::Failed;
    }
    response = std::move(*parsed);
    return result;
}

void CImapClient::Note(const imap::Response& response)
{
    if (response.kind == imap::Response::Kind::Continuation)
        return;
    if (response.name == "CAPABILITY" && response.kind == imap::Response::Kind::Untagged)
    {
        m_capabilities.clear();
        for (const imap::Value& value : response.values)
            m_capabilities.insert(platform::ToUpperAscii(value.text));
    }
    if (response.IsStatus() && !response.code.empty())
    {
        if (platform::ToUpperAscii(response.code.substr(0, 11)) == "CAPABILITY ")
        {
            m_capabilities.clear();
            const std::string words = response.code.substr(11);
            for (std::size_t pos = 0; pos < words.size();)
            {
                const std::size_t space = std::min(words.find(' ', pos), words.size());
                if (space > pos)
                    m_capabilities.insert(platform::ToUpperAscii(words.substr(pos, space - pos)));
                pos = space + 1;
            }
        }
        if (const auto validity = CodeNumber(response.code, "UIDVALIDITY"))
            m_uidValidity = *validity;
    }
    if (response.kind == imap::Response::Kind::Untagged && response.number && response.name == "EXISTS")
        m_exists = *response.number;
}

bool CImapClient::Command(const std::vector<std::string>& pieces, const std::vector<std::string>& logged,
                          ImapStep step, const Untagged& untagged,
                          const std::optional<std::string>& challengeAnswer)
{
    bool challengeAnswered = false;
    if (!m_connection.IsUsable())
    {
        Fail(m_connection.Broken());
        return false;
    }
    const std::string tag = "A" + std::to_string(++m_tag);
    m_sawTooLarge = false;
    m_lastStatus.clear();
    imap::Response response;
    std::size_t sent = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const std::string first = i == 0 ? tag + " " : std::string();
        const bool last = i + 1 == pieces.size();
        const std::string end = last ? "\r\n" : "";
        const std::string text = first + pieces[i] + end;
        if (i < logged.size())
            m_connection.SendSecret(text, first + logged[i] + end);
        else
            m_connection.Send(text);
        ++sent;
        // Before the next piece the server says "+"; or refuses at once.
        bool tagged = false;
        while (!last)
        {
            const Read read = ReadResponse(response, step);
            if (read == Read::Failed)
                return false;
            if (response.kind == imap::Response::Kind::Continuation)
                break;
            if (response.kind == imap::Response::Kind::Tagged)
            {
                tagged = true;
                break;
            }
            Note(response);
            if (untagged)
                untagged(response);
        }
        if (tagged)
            break;
    }
    while (response.kind != imap::Response::Kind::Tagged)
    {
        const Read read = ReadResponse(response, step);
        if (read == Read::Failed)
            return false;
        m_lastReadTooLarge = read == Read::TooLarge;
        if (m_lastReadTooLarge)
            m_sawTooLarge = true;
        if (response.kind == imap::Response::Kind::Continuation && challengeAnswer && !challengeAnswered)
        {
            challengeAnswered = true;
            m_connection.Send(*challengeAnswer + "\r\n");
            continue;
        }
        if (response.kind == imap::Response::Kind::Continuation)
        {
            Fail({MailErrorKind::Protocol, std::string("Unexpected server reply to ") + kStepNames[step]});
            m_connection.Abandon();
            return false;
        }
        if (response.kind == imap::Response::Kind::Untagged)
        {
            Note(response);
            if (untagged)
                untagged(response);
        }
    }
    // A yes before the whole command was sent is out of step with it.
    if (response.tag != tag || (response.name == "OK" && sent < pieces.size()))
    {
        Fail({MailErrorKind::Protocol, std::string("Unexpected server reply to ") + kStepNames[step]});
        m_connection.Abandon();
        return false;
    }
    Note(response);
    if (response.name == "OK")
        return true;
    m_lastStatus = response.name;
    Fail(step);
    return false;
}

bool CImapClient::Connect()
{
    if (m_connected)
        return true;
    // A line break would end the command early and send the rest as one of
    // its own; IMAP strings cannot hold a NUL.
    const auto unsafe = [](const std::string& text)
    { return HasLineBreak(text) || text.find('\0') != std::string::npos; };
    if (unsafe(m_login) || unsafe(m_password) ||
        (!m_accessToken.empty() && !IsBearerSafe(m_login, m_accessToken)))
    {
        Fail({MailErrorKind::Input, "Line break in login or password"});
        return false;
    }
    m_capabilities.clear();
    m_uidValidity = m_exists = 0;
    if (!OpenConnection())
        return false;

    imap::Response greeting;
    bool ok = ReadResponse(greeting, IMAP_GREETING) != Read::Failed;
    if (!ok && m_lastError.kind == MailErrorKind::Socket && !m_connection.ClosedByServer())
        m_lastError.kind = MailErrorKind::NoGreeting;
    if (ok && (greeting.kind != imap::Response::Kind::Untagged ||
               (greeting.name != "OK" && greeting.name != "PREAUTH")))
    {
        Fail(IMAP_GREETING);
        ok = false;
    }
    if (ok)
        Note(greeting);
    const bool preauthenticated = ok && greeting.name == "PREAUTH";
    if (ok && m_security == MailSecurity::StartTls)
    {
        // A connection already logged in cannot start TLS any more.
        if (preauthenticated)
        {
            Fail({MailErrorKind::Tls, "IMAP server refused STARTTLS", platform::NetError::NoStartTls});
            ok = false;
        }
        else
            ok = StartTls();
    }
    if (ok && !preauthenticated)
        ok = Login();
    if (!ok)
    {
        m_connection.Close();
        return false;
    }
    m_connected = true;
    return true;
}

bool CImapClient::StartTls()
{
    if (!Command("STARTTLS", IMAP_STARTTLS))
    {
        if (m_lastError.kind != MailErrorKind::Socket && m_lastError.kind != MailErrorKind::TooLong)
            Fail(IMAP_STARTTLS);
        return false;
    }
    // What the server said before TLS may have been changed on the way.
    m_capabilities.clear();
    return m_connection.StartTls(m_serverName, m_lastError);
}

bool CImapClient::LoginWithToken()
{
    std::vector<std::string> offered;
    for (const std::string& capability : m_capabilities)
    {
        if (capability.rfind("AUTH=", 0) == 0)
            offered.push_back(capability.substr(5));
    }
    const BearerMechanism mechanism = ChooseBearerMechanism(offered);
    if (mechanism == BearerMechanism::None)
    {
        Fail({MailErrorKind::Login, "IMAP server offers no OAuth login (OAUTHBEARER, XOAUTH2)"});
        return false;
    }
    const std::string command = std::string("AUTHENTICATE ") + BearerMechanismName(mechanism);
    const std::string response = platform::EncodeBase64(
        BearerInitialResponse(mechanism, m_login, m_serverName, m_port, m_accessToken));
    const std::string answer = platform::EncodeBase64(BearerErrorAnswer(mechanism));
    // With SASL-IR the token goes on the command line (RFC 4959); else after "+".
    const bool initial = HasCapability("SASL-IR");
    const std::vector<std::string> pieces = initial ? std::vector<std::string>{command + " " + response}
                                                    : std::vector<std::string>{command + "\r\n", response};
    const std::vector<std::string> logged = initial ? std::vector<std::string>{command + " ***"}
                                                    : std::vector<std::string>{command + "\r\n", "***"};
    m_capabilities.clear();
    if (Command(pieces, logged, IMAP_LOGIN, {}, answer))
        return m_capabilities.empty() ? Command("CAPABILITY", IMAP_CAPABILITY) : true;
    if (m_lastStatus == "NO" || m_lastStatus == "BAD")
        Fail({MailErrorKind::TokenRefused, "IMAP server refused the OAuth token"});
    return false;
}

bool CImapClient::Login()
{
    if (m_capabilities.empty() && !Command("CAPABILITY", IMAP_CAPABILITY))
        return false;
    if (!m_accessToken.empty())
    {
        if (!m_connection.IsSecure())
        {
            Fail({MailErrorKind::Tls, "No TLS: token not sent", platform::NetError::NoStartTls});
            return false;
        }
        return LoginWithToken();
    }
    std::vector<std::string> pieces;
    std::vector<std::string> logged;
    bool ok = false;
    if (HasCapability("LOGINDISABLED"))
    {
        if (!HasCapability("AUTH=PLAIN"))
        {
            Fail({MailErrorKind::Login, "IMAP server offers no login we know"});
            return false;
        }
        std::string credentials;
        credentials.append(1, '\0').append(m_login).append(1, '\0').append(m_password);
        std::string encoded = EncodeBase64Lines(credentials);
        encoded.erase(
            std::remove_if(encoded.begin(), encoded.end(), [](char c) { return c == '\r' || c == '\n'; }),
            encoded.end());
        ok = Command({"AUTHENTICATE PLAIN\r\n", encoded}, {"AUTHENTICATE PLAIN\r\n", "***"}, IMAP_LOGIN);
    }
    else
    {
        pieces.push_back("LOGIN ");
        logged.push_back("LOGIN ");
        AppendAstring(pieces, logged, m_login, false);
        pieces.back() += ' ';
        logged.back() += ' ';
        AppendAstring(pieces, logged, m_password, true);
        m_capabilities.clear();
        ok = Command(pieces, logged, IMAP_LOGIN);
    }
    if (!ok)
    {
        if (m_lastStatus == "BAD")
            Fail({MailErrorKind::Login, "IMAP server rejected the login"});
        return false;
    }
    // The capabilities change with the login; most servers tell them at once.
    if (m_capabilities.empty() || HasCapability("LOGINDISABLED"))
    {
        m_capabilities.clear();
        if (!Command("CAPABILITY", IMAP_CAPABILITY))
            return false;
    }
    return true;
}

bool CImapClient::SelectInbox()
{
    return OpenInbox("SELECT INBOX");
}

bool CImapClient::ExamineInbox()
{
    return OpenInbox("EXAMINE INBOX");
}

bool CImapClient::OpenInbox(const std::string& command)
{
    m_uidValidity = m_exists = 0;
    if (!Command(command, IMAP_SELECT))
        return false;
    if (m_uidValidity == 0)
    {
        // Without it no UID can be remembered from one fetch to the next.
        Fail({MailErrorKind::Protocol, "No UIDVALIDITY for INBOX"});
        return false;
    }
    return true;
}

bool CImapClient::ListMessages(std::uint32_t fromUid, std::vector<ImapMessage>& messages)
{
    messages.clear();
    if (m_exists == 0)
        return true;
    std::map<std::uint32_t, std::uint64_t> found;
    // "n:*" names the last message even when its UID is below n: filtered.
    const bool ok =
        Command("UID FETCH " + std::to_string(std::max<std::uint32_t>(fromUid, 1)) + ":* (UID RFC822.SIZE)",
                IMAP_LIST,
                [&](imap::Response& response)
                {
                    const auto uid = FetchUid(response);
                    const imap::Value* size = FetchItem(response, "RFC822.SIZE");
                    if (uid && *uid >= fromUid)
                        found[*uid] = size ? Number(*size).value_or(0) : 0;
                });
    if (!ok)
        return false;
    for (const auto& [uid, size] : found)
        messages.push_back({uid, size});
    return true;
}

bool CImapClient::FetchMessages(const std::vector<std::uint32_t>& uids, const TakeMessage& take)
{
    const std::set<std::uint32_t> wanted(uids.begin(), uids.end());
    return ForUidSets(uids,
                      [&](const std::string& set)
                      {
                          return Command(
                              "UID FETCH " + set + " (UID BODY.PEEK[])", IMAP_FETCH,
                              [&](imap::Response& response)
                              {
                                  imap::Value* body = FetchItem(response, "BODY[]");
                                  const auto uid = FetchUid(response);
                                  // A literal dropped as too large came as an empty one.
                                  if (!body || !uid || wanted.count(*uid) == 0 || m_lastReadTooLarge)
                                      return;
                                  CInternetMessage message;
                                  const std::size_t size = body->text.size();
                                  message.FromWire(std::move(body->text), 0, size, WireLines::AsTheyAre);
                                  take(*uid, message);
                              });
                      });
}

bool CImapClient::FetchMessage(std::uint32_t uid, CInternetMessage& message)
{
    bool found = false;
    const bool ok = FetchMessages({uid},
                                  [&](std::uint32_t, CInternetMessage& taken)
                                  {
                                      message = std::move(taken);
                                      found = true;
                                  });
    if (!ok)
        return false;
    if (m_sawTooLarge)
    {
        Fail({MailErrorKind::TooLarge, "Message too large"});
        return false;
    }
    if (!found)
    {
        // Gone meanwhile (another mail program moved or deleted it).
        Fail(IMAP_FETCH);
        return false;
    }
    return true;
}

bool CImapClient::FetchHeaders(const std::vector<std::uint32_t>& uids,
                               std::map<std::uint32_t, std::string>& headers)
{
    return ForUidSets(uids,
                      [&](const std::string& set)
                      {
                          return Command("UID FETCH " + set + " (UID BODY.PEEK[HEADER])", IMAP_HEADERS,
                                         [&](imap::Response& response)
                                         {
                                             imap::Value* header = FetchItem(response, "BODY[HEADER]");
                                             const auto uid = FetchUid(response);
                                             if (header && uid)
                                                 headers[*uid] = std::move(header->text);
                                         });
                      });
}

bool CImapClient::SearchUids(std::uint32_t fromUid, std::vector<std::uint32_t>& uids)
{
    uids.clear();
    if (m_exists == 0)
        return true;
    std::set<std::uint32_t> found;
    // "n:*" names the last message even when its UID is below n: filtered.
    const bool ok =
        Command("UID SEARCH UID " + std::to_string(std::max<std::uint32_t>(fromUid, 1)) + ":*", IMAP_LIST,
                [&](imap::Response& response)
                {
                    if (response.name != "SEARCH")
                        return;
                    for (const imap::Value& value : response.values)
                        if (const auto uid = Number(value); uid && *uid >= fromUid)
                            found.insert(*uid);
                });
    uids.assign(found.begin(), found.end());
    return ok;
}

bool CImapClient::FetchHeaderFields(const std::vector<std::uint32_t>& uids, const std::string& fields,
                                    std::map<std::uint32_t, std::string>& headers)
{
    const std::string section = "HEADER.FIELDS (" + fields + ")";
    const std::string item = "BODY[" + platform::ToUpperAscii(section) + "]";
    return ForUidSets(uids,
                      [&](const std::string& set)
                      {
                          return Command("UID FETCH " + set + " (UID BODY.PEEK[" + section + "])",
                                         IMAP_HEADERS,
                                         [&](imap::Response& response)
                                         {
                                             imap::Value* header = FetchItem(response, item);
                                             const auto uid = FetchUid(response);
                                             if (header && uid)
                                                 headers[*uid] = std::move(header->text);
                                         });
                      });
}

bool CImapClient::MarkSeen(const std::vector<std::uint32_t>& uids)
{
    return ForUidSets(uids, [&](const std::string& set)
                      { return Command("UID STORE " + set + " +FLAGS.SILENT (\\Seen)", IMAP_STORE); });
}

bool CImapClient::MoveTo(const std::vector<std::uint32_t>& uids, const std::string& folder)
{
    if (uids.empty())
        return true;
    std::vector<std::string> pieces{""};
    std::vector<std::string> unused{""};
    AppendAstring(pieces, unused, folder, false);
    const std::string name = pieces.front();
    // NO when it is there already: the move that follows tells.
    if (!Command("CREATE " + name, IMAP_CREATE) && IsSessionLost())
        return false;
    if (!MarkSeen(uids))
        return false;
    if (HasCapability("MOVE"))
        return ForUidSets(uids, [&](const std::string& set)
                          { return Command("UID MOVE " + set + " " + name, IMAP_MOVE); });
    if (!ForUidSets(uids, [&](const std::string& set)
                    { return Command("UID COPY " + set + " " + name, IMAP_MOVE); }))
        return false;
    if (!ForUidSets(uids, [&](const std::string& set)
                    { return Command("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)", IMAP_STORE); }))
        return false;
    if (HasCapability("UIDPLUS"))
        return ForUidSets(uids, [&](const std::string& set)
                          { return Command("UID EXPUNGE " + set, IMAP_EXPUNGE); });
    // A plain EXPUNGE takes every message marked \Deleted: only when those
    // are ours alone.
    std::set<std::uint32_t> deleted;
    if (!Command("UID SEARCH DELETED", IMAP_EXPUNGE,
                 [&](imap::Response& response)
                 {
                     if (response.name != "SEARCH")
                         return;
                     for (const imap::Value& value : response.values)
                         if (const auto uid = Number(value))
                             deleted.insert(*uid);
                 }))
        return false;
    const std::set<std::uint32_t> ours(uids.begin(), uids.end());
    if (!std::includes(ours.begin(), ours.end(), deleted.begin(), deleted.end()))
        return true;
    return Command("EXPUNGE", IMAP_EXPUNGE);
}

bool CImapClient::PersonalFolderName(const std::string& name, std::string& fullName)
{
    fullName = name;
    if (!HasCapability("NAMESPACE"))
        return true;
    // "* NAMESPACE (("INBOX." ".")) NIL NIL": the first personal namespace
    // gives the prefix, and the separator that ends it.
    std::string prefix;
    const bool asked = Command(
        "NAMESPACE", IMAP_CREATE,
        [&](imap::Response& response)
        {
            if (response.name != "NAMESPACE" || response.values.empty())
                return;
            const imap::Value& personal = response.values.front();
            if (personal.type != imap::Value::Type::List || personal.items.empty())
                return;
            const imap::Value& first = personal.items.front();
            if (first.type != imap::Value::Type::List || first.items.empty() ||
                first.items[0].type != imap::Value::Type::String)
                return;
            prefix = first.items[0].text;
            if (first.items.size() > 1 && first.items[1].type == imap::Value::Type::String &&
                first.items[1].text.size() == 1 && !prefix.empty() && prefix.back() != first.items[1].text[0])
                prefix += first.items[1].text;
        });
    if (!asked)
        return !IsSessionLost();
    fullName = prefix + name;
    return true;
}

bool CImapClient::Disconnect()
{
    if (!m_connected)
        return true;
    const bool ok = Command("LOGOUT", IMAP_LOGOUT);
    m_connection.Close();
    m_connected = false;
    return ok;
}

void CImapClient::Abort()
{
    m_connection.Close();
    m_connected = false;
}
