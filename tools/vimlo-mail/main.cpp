// vimlo-mail: sends or fetches mail exactly as the program does, with the same
// clients, so that support can try a user's servers from a terminal.
//
//   vimlo-mail send --server SERVER [--port N] --from ADDR --to ADDR --body TEXT
//                   [--login NAME --password-file FILE]
//   vimlo-mail fetch --server SERVER [--port N] --login NAME --password-file FILE [--keep]
//   vimlo-mail read --program DIR --language NAME FILE
//
// On an IMAP server (imaps://, imap+starttls://) fetch prints every message in
// INBOX and changes nothing there: it neither marks nor moves.
//
// SERVER is written as in the program's server fields (mail.example.com,
// host:587, smtps://host, pop3+stls://host, ...); --port goes with a bare host
// name and means the same as host:port. Certificates are checked against the
// system's authorities, or the file in SSL_CERT_FILE. --log FILE (or the
// VIMLO_MAIL_LOG variable) writes the conversation with secrets masked.
//
// Text on the command line and in the password file is UTF-8; the clients get
// it as Windows-1252, as the program stores it. Fetched messages are printed
// one JSON object a line, in UTF-8. Failures print the client's error text and
// exit with 1; a wrong command line exits with 2. read prints what the message
// screen shows for a raw message file (ReadCommand.h).

#include "DiscoverCommand.h"
#include "ReadCommand.h"
#include "mail/ImapClient.h"
#include "mail/InternetMessage.h"
#include "mail/Pop3Client.h"
#include "mail/ServerText.h"
#include "mail/Smtp.h"
#include "platform/JsonText.h"
#include "platform/Windows1252.h"
#include "platform/net/Socket.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace
{

const char* const kUsage =
    "usage: vimlo-mail send --server SERVER [--port N] --from ADDR --to ADDR --body TEXT\n"
    "                       [--login NAME --password-file FILE] [--timeout SECONDS] [--log FILE]\n"
    "       vimlo-mail fetch --server SERVER [--port N] --login NAME --password-file FILE [--keep]\n"
    "                        [--timeout SECONDS] [--log FILE]\n"
    "       vimlo-mail read --program DIR --language NAME FILE\n"
    "       vimlo-mail discover [--program DIR] ADDRESS\n"
    "SERVER: host, host:port, [ipv6]:port, smtp://, smtps://, smtp+starttls://, pop3://, pop3s://,\n"
    "        pop3+stls://, imaps:// or imap+starttls:// followed by host[:port]; --port only with\n"
    "        a bare host name. IMAP mail is printed and left in INBOX as it was.\n"
    "SSL_CERT_FILE names the trusted authorities instead of the system's.\n";

int Usage(const std::string& problem)
{
    std::cerr << "vimlo-mail: " << problem << "\n" << kUsage;
    return 2;
}

int Fail(const std::string& cp1252Text)
{
    std::cerr << platform::Cp1252ToUtf8(cp1252Text) << "\n";
    return 1;
}

std::string MessageJson(const CInternetMessage& message)
{
    std::string json = "{\"sender\":" + platform::JsonString(message.m_sender) + ",\"recipients\":[";
    for (int i = 0; i < message.GetRecipientCount(); ++i)
    {
        std::string address, name;
        message.GetRecipient(address, name, i);
        if (i > 0)
            json += ",";
        json +=
            "{\"address\":" + platform::JsonString(address) + ",\"name\":" + platform::JsonString(name) + "}";
    }
    json += "],\"subject\":" + platform::JsonString(message.m_subject) +
            ",\"body\":" + platform::JsonString(message.m_body) + "}";
    return json;
}

struct Options
{
    std::map<std::string, std::string> values;
    bool keep = false;
};

// Every option takes a value except --keep. Returns an error text or "".
std::string Parse(int argc, char** argv, Options& options)
{
    for (int i = 2; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (name == "--keep")
        {
            options.keep = true;
            continue;
        }
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            return "unexpected argument " + name;
        options.values[name.substr(2)] = argv[++i];
    }
    return "";
}

bool Get(const Options& options, const std::string& name, std::string& value)
{
    const auto it = options.values.find(name);
    if (it == options.values.end())
        return false;
    value = it->second;
    return true;
}

bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoul(text);
    return value > 0 && value <= max;
}

// The password from the file; false when it cannot be read.
bool ReadPassword(const std::string& path, std::string& password)
{
    // A folder opens as an empty stream; only a plain file holds a password.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::stringstream contents;
    contents << file.rdbuf();
    password = contents.str();
    // One line end at the end of the file is not part of the password.
    if (!password.empty() && password.back() == '\n')
        password.pop_back();
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return true;
}

struct Connection
{
    std::string server; // the server text
    MailServer parsed;  // what it says
    platform::SocketFactory factory;
    std::string log;
};

// A failed connect names the server and the system's reason after the
// client's own text, so that support sees what went wrong where.
template <typename Client> int FailToConnect(const Client& client, const Connection& connection)
{
    std::string text = client.GetErrorText();
    if (!client.GetConnectFailure().empty())
        text += ": " + platform::Utf8ToCp1252(connection.parsed.host) + " port " +
                std::to_string(connection.parsed.port) + ": " + client.GetConnectFailure();
    return Fail(text);
}

int Send(const Options& options, const Connection& connection)
{
    std::string from, to, body;
    if (!Get(options, "from", from) || !Get(options, "to", to) || !Get(options, "body", body))
        return Usage("send needs --from, --to and --body");
    std::string login, passwordFile, password;
    const bool hasLogin = Get(options, "login", login);
    if (hasLogin != Get(options, "password-file", passwordFile))
        return Usage("--login and --password-file go together");
    if (hasLogin && !ReadPassword(passwordFile, password))
        return Usage("cannot read the password file " + passwordFile);

    CSMTP smtp(connection.server, platform::Utf8ToCp1252(login), platform::Utf8ToCp1252(password));
    smtp.SetSocketFactory(connection.factory);
    if (!connection.log.empty())
        smtp.SetMailLog(connection.log);
    CInternetMessage message;
    message.m_sender = platform::Utf8ToCp1252(from);
    message.AddRecipientList(platform::Utf8ToCp1252(to));
    message.m_subject = "Vimlo mail";
    message.m_body = platform::Utf8ToCp1252(body);

    if (!smtp.Connect())
        return FailToConnect(smtp, connection);
    if (!smtp.SendMail(message))
        return Fail(smtp.GetErrorText());
    if (!smtp.Disconnect())
        return Fail(smtp.GetErrorText());
    return 0;
}

// Every message in INBOX, printed; nothing marked.
int FetchByImap(const Connection& connection, const std::string& login, const std::string& password)
{
    CImapClient imap(connection.server, platform::Utf8ToCp1252(login), platform::Utf8ToCp1252(password));
    imap.SetSocketFactory(connection.factory);
    if (!connection.log.empty())
        imap.SetMailLog(connection.log);
    if (!imap.Connect())
        return FailToConnect(imap, connection);
    std::vector<ImapMessage> listed;
    std::vector<std::uint32_t> uids;
    bool ok = imap.SelectInbox() && imap.ListMessages(1, listed);
    for (const ImapMessage& message : listed)
        uids.push_back(message.uid);
    ok = ok && imap.FetchMessages(uids, [](std::uint32_t, CInternetMessage& message)
                                  { std::cout << MessageJson(message) << std::endl; });
    int result = ok ? 0 : Fail(imap.GetErrorText());
    if (!imap.Disconnect() && result == 0)
        result = Fail(imap.GetErrorText());
    return result;
}

int Fetch(const Options& options, const Connection& connection)
{
    std::string login, passwordFile, password;
    if (!Get(options, "login", login) || !Get(options, "password-file", passwordFile))
        return Usage("fetch needs --login and --password-file");
    if (!ReadPassword(passwordFile, password))
        return Usage("cannot read the password file " + passwordFile);
    if (connection.parsed.imap)
        return FetchByImap(connection, login, password);

    CPop3Client pop3(connection.server, platform::Utf8ToCp1252(login), platform::Utf8ToCp1252(password));
    pop3.SetSocketFactory(connection.factory);
    if (!connection.log.empty())
        pop3.SetMailLog(connection.log);
    if (!pop3.Connect())
        return FailToConnect(pop3, connection);

    // As the program does: count once, take each message in turn, delete it,
    // and let QUIT make the deletions take effect.
    int result = 0;
    const int count = pop3.GetMessageCount();
    if (count < 0)
    {
        Fail(pop3.GetError().kind == MailErrorKind::None ? std::string("STATus couldn't be retrieved")
                                                         : pop3.GetErrorText());
        result = 1;
    }
    for (int i = 1; i <= count; ++i)
    {
        CInternetMessage message;
        if (!pop3.RetrieveMessage(i, message))
        {
            result = Fail(pop3.GetErrorText());
            break;
        }
        std::cout << MessageJson(message) << std::endl;
        if (!options.keep && !pop3.DeleteMessage(i))
            result = Fail(pop3.GetErrorText());
    }
    if (!pop3.Disconnect())
        result = Fail(pop3.GetErrorText());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no command");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help")
    {
        std::cout << kUsage;
        return 0;
    }
    if (command == "read")
        return ReadCommand(argc, argv);
    if (command == "discover")
        return DiscoverCommand(argc, argv);
    if (command != "send" && command != "fetch")
        return Usage("unknown command " + command);
    Options options;
    const std::string problem = Parse(argc, argv, options);
    if (!problem.empty())
        return Usage(problem);

    const MailProtocol protocol = command == "send" ? MailProtocol::Smtp : MailProtocol::Pop3;

    Connection connection;
    std::string portText, timeoutText;
    if (!Get(options, "server", connection.server))
        return Usage("--server is needed");
    if (Get(options, "port", portText))
    {
        unsigned long port = 0;
        if (!ParseNumber(portText, 65535, port))
            return Usage("bad port " + portText);
        // A bare host and a port are the text "host:port", an IPv6 address in
        // brackets.
        MailServer bare;
        if (ParseServerText(connection.server, protocol, bare) != ServerTextProblem::None ||
            (bare.host != connection.server))
            return Usage("--port goes only with a bare host name");
        const bool ipv6 = connection.server.find(':') != std::string::npos;
        connection.server =
            (ipv6 ? "[" + connection.server + "]" : connection.server) + ":" + std::to_string(port);
    }
    if (ParseServerText(connection.server, protocol, connection.parsed) != ServerTextProblem::None)
        return Usage("invalid server address " + connection.server);
    unsigned long timeout = 60;
    if (Get(options, "timeout", timeoutText) && !ParseNumber(timeoutText, 3600, timeout))
        return Usage("bad time limit " + timeoutText);
    connection.factory = platform::TcpSocketFactory(std::chrono::seconds(timeout));
    Get(options, "log", connection.log);

    if (command == "send")
    {
        if (options.keep)
            return Usage("--keep is for fetch");
        return Send(options, connection);
    }
    return Fetch(options, connection);
}
