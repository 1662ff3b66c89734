// vimlo-mail: sends or fetches mail exactly as the program does, with the same
// clients, so that support can try a user's servers from a terminal.
//
//   vimlo-mail send --server HOST --port N --from ADDR --to ADDR --body TEXT
//   vimlo-mail fetch --server HOST --port N --login NAME --password-file FILE [--keep]
//
// Text on the command line and in the password file is UTF-8; the clients get
// it as Windows-1252, as the program stores it. Fetched messages are printed
// one JSON object a line, in UTF-8. Failures print the client's error text and
// exit with 1; a wrong command line exits with 2.

#include "mail/InternetMessage.h"
#include "mail/Pop3Client.h"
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
    "usage: vimlo-mail send --server HOST --port N --from ADDR --to ADDR --body TEXT [--timeout SECONDS]\n"
    "       vimlo-mail fetch --server HOST --port N --login NAME --password-file FILE [--keep]\n"
    "                        [--timeout SECONDS]\n";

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

// A failed connect names the server and the system's reason after the
// client's own text, so that support sees what went wrong where.
template <typename Client> int FailToConnect(const Client& client, const std::string& server, unsigned port)
{
    std::string text = client.GetErrorText();
    if (!client.GetConnectFailure().empty())
        text += ": " + platform::Utf8ToCp1252(server) + " port " + std::to_string(port) + ": " +
                client.GetConnectFailure();
    return Fail(text);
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

int Send(const Options& options, const std::string& server, unsigned port, platform::SocketFactory factory)
{
    std::string from, to, body;
    if (!Get(options, "from", from) || !Get(options, "to", to) || !Get(options, "body", body))
        return Usage("send needs --from, --to and --body");

    CSMTP smtp(server, port);
    smtp.SetSocketFactory(std::move(factory));
    CInternetMessage message;
    message.m_sender = platform::Utf8ToCp1252(from);
    message.AddRecipientList(platform::Utf8ToCp1252(to));
    message.m_subject = "Vimlo mail";
    message.m_body = platform::Utf8ToCp1252(body);

    if (!smtp.Connect())
        return FailToConnect(smtp, server, port);
    if (!smtp.SendMail(message))
        return Fail(smtp.GetErrorText());
    if (!smtp.Disconnect())
        return Fail(smtp.GetErrorText());
    return 0;
}

int Fetch(const Options& options, const std::string& server, unsigned port, platform::SocketFactory factory)
{
    std::string login, passwordFile;
    if (!Get(options, "login", login) || !Get(options, "password-file", passwordFile))
        return Usage("fetch needs --login and --password-file");

    // A folder opens as an empty stream; only a plain file holds a password.
    std::error_code error;
    if (!std::filesystem::is_regular_file(passwordFile, error))
        return Usage("the password file " + passwordFile + " is not a readable file");
    std::ifstream file(passwordFile, std::ios::binary);
    if (!file)
        return Usage("cannot read the password file " + passwordFile);
    std::stringstream contents;
    contents << file.rdbuf();
    std::string password = contents.str();
    // One line end at the end of the file is not part of the password.
    if (!password.empty() && password.back() == '\n')
        password.pop_back();
    if (!password.empty() && password.back() == '\r')
        password.pop_back();

    CPop3Client pop3(server, port);
    pop3.SetSocketFactory(std::move(factory));
    pop3.SetCredentials(platform::Utf8ToCp1252(login), platform::Utf8ToCp1252(password));
    if (!pop3.Connect())
        return FailToConnect(pop3, server, port);

    // As the program does: count once, take each message in turn, delete it,
    // and let QUIT make the deletions take effect.
    int result = 0;
    const int count = pop3.GetMessageCount();
    if (count < 0)
    {
        Fail(pop3.GetErrorText() == "OK" ? std::string("STATus couldn't be retrieved") : pop3.GetErrorText());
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
    if (command != "send" && command != "fetch")
        return Usage("unknown command " + command);
    Options options;
    const std::string problem = Parse(argc, argv, options);
    if (!problem.empty())
        return Usage(problem);

    std::string server, portText, timeoutText;
    unsigned long port = 0;
    if (!Get(options, "server", server) || !Get(options, "port", portText))
        return Usage("--server and --port are needed");
    if (!ParseNumber(portText, 65535, port))
        return Usage("bad port " + portText);
    unsigned long timeout = 60;
    if (Get(options, "timeout", timeoutText) && !ParseNumber(timeoutText, 3600, timeout))
        return Usage("bad time limit " + timeoutText);
    auto factory = platform::TcpSocketFactory(std::chrono::seconds(timeout));

    if (command == "send")
    {
        if (options.keep)
            return Usage("--keep is for fetch");
        return Send(options, server, static_cast<unsigned>(port), std::move(factory));
    }
    return Fetch(options, server, static_cast<unsigned>(port), std::move(factory));
}
