#include "mail/MailProviders.h"

#include "mail/HttpRequest.h"

#include "platform/AsciiText.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace
{

// A table is a few dozen lines; anything much larger is not one.
constexpr std::size_t kLargestFile = 64 * 1024;

constexpr char kFileName[] = "MailProviders.txt";

// The sixth field's word: the provider files sent mail itself.
constexpr char kFilesSentMail[] = "lagrer-sendt";

// True for text with letters beyond ASCII that is well-formed UTF-8: the
// table saved by an editor that writes UTF-8. Windows-1252 letters among
// ASCII are almost never that.
bool IsUtf8WithLetters(std::string_view text)
{
    bool letters = false;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80             ? 1
                                   : (byte & 0xE0) == 0xC0 ? 2
                                   : (byte & 0xF0) == 0xE0 ? 3
                                   : (byte & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0 || i + length > text.size() || (length == 2 && byte < 0xC2))
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        letters = letters || length > 1;
        i += length;
    }
    return letters;
}

MailProvider ByHand()
{
    return {"Annen", "", "", ProviderLogin::Password, "Skriv inn serverne som tilbyderen din oppgir.", {}};
}

// The sixth field: "client=ID; authorize=URL; token=URL; scope=WORDS", any
// of them empty or left out; or a Norwegian fault.
std::string ReadOAuthSettings(std::string_view field, OAuthEndpoints& oauth)
{
    for (std::size_t start = 0; start < field.size();)
    {
        std::size_t end = field.find(';', start);
        if (end == std::string_view::npos)
            end = field.size();
        const std::string_view setting = field.substr(start, end - start);
        start = end + 1;
        if (platform::Trim(setting).empty())
            continue;
        const std::size_t equals = setting.find('=');
        if (equals == std::string_view::npos)
            return "har en OAuth-innstilling uten =";
        const std::string name(platform::Trim(setting.substr(0, equals)));
        const std::string value(platform::Trim(setting.substr(equals + 1)));
        if (name == "client")
            oauth.clientId = value;
        else if (name == "authorize" || name == "token")
        {
            if (!value.empty() && !ParseHttpUrl(value))
                return "har en OAuth-adresse som ikke er https: " + value;
            (name == "token" ? oauth.tokenUrl : oauth.authorizeUrl) = value;
        }
        else if (name == "scope")
            oauth.scope = value;
        else
            return "har ukjent OAuth-innstilling \"" + name + "\" (client, authorize, token eller scope)";
    }
    return {};
}

// The line's fields, or a Norwegian fault.
std::string ReadProvider(std::string_view line, MailProvider& provider)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0;;)
    {
        const std::size_t bar = line.find('|', start);
        fields.emplace_back(
            platform::Trim(line.substr(start, bar == std::string_view::npos ? bar : bar - start)));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    if (fields.size() < 5 || fields.size() > 7)
        return "har ikke fem felt skilt med |";
    // After the help: "lagrer-sendt", the OAuth settings, or both, in either order.
    for (std::size_t extra = 5; extra < fields.size(); ++extra)
    {
        if (fields[extra] == kFilesSentMail)
            provider.filesSentMail = true;
        else if (!fields[extra].empty() && fields[extra].find('=') == std::string::npos)
            return "har ukjent felt \"" + fields[extra] + "\" (" + kFilesSentMail +
                   " eller OAuth-innstillinger)";
        else if (!fields[extra].empty())
        {
            if (const std::string fault = ReadOAuthSettings(fields[extra], provider.oauth); !fault.empty())
                return fault;
        }
    }
    provider.name = fields[0];
    provider.smtp = fields[1];
    provider.receive = fields[2];
    provider.help = fields[4];
    if (provider.name.empty())
        return "mangler navn";
    if (fields[3] == "passord")
        provider.login = ProviderLogin::Password;
    else if (fields[3] == "app-passord")
        provider.login = ProviderLogin::AppPassword;
    else if (fields[3] == "oauth")
        provider.login = ProviderLogin::NoPassword;
    else
        return "har ukjent innlogging \"" + fields[3] + "\" (passord, app-passord eller oauth)";
    if (provider.help.empty())
        return "mangler hjelpetekst";
    if (provider.smtp.empty() != provider.receive.empty())
        return "har bare den ene serveren";
    MailServer server;
    if (!provider.smtp.empty() &&
        ParseServerText(provider.smtp, MailProtocol::Smtp, server) != ServerTextProblem::None)
        return "har en SMTP-server som ikke kan leses: " + provider.smtp;
    if (!provider.receive.empty() &&
        ParseServerText(provider.receive, MailProtocol::Pop3, server) != ServerTextProblem::None)
        return "har en mottaksserver som ikke kan leses: " + provider.receive;
    return {};
}

// The host a server text names, in lower case; "" when it cannot be read.
std::string HostOf(const std::string& serverText, MailProtocol protocol)
{
    MailServer server;
    return ParseServerText(serverText, protocol, server) == ServerTextProblem::None
               ? platform::ToLowerAscii(server.host)
               : std::string();
}

// The server text's schemes and ports for each way of speaking to the server.
struct PortNames
{
    std::string port;     // the port the text names
    std::string tls;      // the scheme for TLS from the first byte
    std::string startTls; // the scheme for STARTTLS
    std::string tlsPort;  // the usual port for TLS from the first byte
    bool standardTlsPort; // the text names a port that speaks TLS from the first byte
};

PortNames NamesFor(const MailServer& server, MailProtocol protocol)
{
    const bool smtp = protocol == MailProtocol::Smtp;
    return {std::to_string(server.port),
            smtp          ? "smtps://"
            : server.imap ? "imaps://"
                          : "pop3s://",
            smtp          ? "smtp+starttls://"
            : server.imap ? "imap+starttls://"
                          : "pop3+stls://",
            smtp          ? "465"
            : server.imap ? "993"
                          : "995",
            server.port == 465 || server.port == 993 || server.port == 995};
}

// A port that speaks TLS from the first byte, spoken to in the clear: it
// waits for a handshake, says nothing, or hangs up. "" when that is not it.
std::string PlainToTlsPortAdvice(const MailServer& server, const PortNames& names)
{
    if (server.security == MailSecurity::Tls || !names.standardTlsPort)
        return {};
    return "Port " + names.port +
           " er for TLS fra f\xf8rste byte, men Vimlo ble bedt om \xe5 snakke ukryptert der f\xf8rst. "
           "Skriv " +
           names.tls + server.host + ":" + names.port + " i stedet.";
}

// A server that takes the connection and then says nothing at all.
std::string SilentAdvice(const MailServer& server, const PortNames& names, bool toTls)
{
    const std::string silent = "Serveren " + server.host + " tok imot tilkoblingen p\xe5 port " + names.port +
                               ", men svarte ikke. Sjekk at navnet og porten er skrevet riktig";
    if (toTls || server.security == MailSecurity::Tls)
        return silent + ", eller pr\xf8v igjen senere.";
    if (const std::string plain = PlainToTlsPortAdvice(server, names); !plain.empty())
        return plain;
    // A port that waits for TLS is silent too.
    return silent + ". Hvis tilbyderen oppgir TLS fra f\xf8rste byte for denne porten, skriv " + names.tls +
           server.host + ":" + names.port + "; ellers kan du pr\xf8ve igjen senere.";
}

// A sign-in that was withdrawn (a revoked refresh token, a password changed
// at the provider) or has run out: only signing in again mends it.
std::string SignInAgainAdvice(const MailProvider* provider)
{
    const std::string where = provider ? " hos " + provider->name : std::string();
    return "P\xe5loggingen" + where +
           " er ikke lenger gyldig. \xc5pne e-postinnstillingene for brukeren og trykk \"Logg inn" + where +
           "\" igjen.";
}

std::string LoginAdvice(const MailProvider* provider)
{
    if (provider == nullptr)
        return kLoginAdviceGeneral;
    if (provider->login == ProviderLogin::NoPassword)
        return provider->help;
    const std::string cause = provider->login == ProviderLogin::AppPassword
                                  ? provider->name + " krever et app-passord, ikke det vanlige passordet. "
                                  : std::string();
    return "Serveren avviste brukernavnet eller passordet. " + cause + provider->help;
}

} // namespace

MailProviderTable ParseMailProviders(std::string_view text)
{
    // A table saved as UTF-8 (with or without its mark) is read all the same.
    std::string converted;
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    if (IsUtf8WithLetters(text))
    {
        converted = platform::Utf8ToCp1252(text);
        text = converted;
    }
    MailProviderTable table;
    int number = 0;
    while (!text.empty())
    {
        const auto end = text.find('\n');
        const std::string_view line = platform::Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        MailProvider provider;
        if (const std::string fault = ReadProvider(line, provider); fault.empty())
            table.providers.push_back(std::move(provider));
        else if (table.error.empty())
            table.error =
                std::string("Linje ") + std::to_string(number) + " i " + kFileName + " " + fault + ".";
    }
    if (std::none_of(table.providers.begin(), table.providers.end(),
                     [](const MailProvider& provider) { return provider.ByHand(); }))
        table.providers.push_back(ByHand());
    return table;
}

MailProviderTable LoadMailProviders(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file)
    {
        text.resize(kLargestFile + 1);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(file.gcount()));
    }
    if (!file && !file.eof())
    {
        MailProviderTable table = ParseMailProviders({});
        table.error = std::string("Fant ikke listen over e-posttilbydere (") + kFileName + ").";
        return table;
    }
    if (text.size() > kLargestFile)
    {
        MailProviderTable table = ParseMailProviders({});
        table.error =
            std::string("Listen over e-posttilbydere (") + kFileName + ") er for stor til \xe5 v\xe6re en.";
        return table;
    }
    return ParseMailProviders(text);
}

const MailProvider* FindMailProvider(const std::vector<MailProvider>& providers,
                                     const std::string& serverText)
{
    // The text may be either field's: try it as both.
    const std::string host = !HostOf(serverText, MailProtocol::Pop3).empty()
                                 ? HostOf(serverText, MailProtocol::Pop3)
                                 : HostOf(serverText, MailProtocol::Smtp);
    if (host.empty())
        return nullptr;
    for (const MailProvider& provider : providers)
    {
        if (!provider.ByHand() && (HostOf(provider.smtp, MailProtocol::Smtp) == host ||
                                   HostOf(provider.receive, MailProtocol::Pop3) == host))
            return &provider;
    }
    return nullptr;
}

std::string MailAccountKey(const std::string& login, const std::string& receivingServerText)
{
    const std::string host = HostOf(receivingServerText, MailProtocol::Pop3);
    return host.empty() ? std::string() : login + "@" + host;
}

std::string MailSetupAdvice(MailTask task, const MailError& error, const std::string& serverText,
                            const std::vector<MailProvider>& providers)
{
    if (task == MailTask::Delete)
        return {};
    const MailProtocol protocol = task == MailTask::Send ? MailProtocol::Smtp : MailProtocol::Pop3;
    MailServer server;
    if (ParseServerText(serverText, protocol, server) != ServerTextProblem::None)
        return {};
    const PortNames names = NamesFor(server, protocol);

    switch (MailTroubleOf(error))
    {
    case MailTrouble::HostNotFound:
        return "Fant ikke serveren " + server.host +
               ". Sjekk at navnet er skrevet riktig, og at maskinen er koblet til Internett.";
    case MailTrouble::ConnectionRefused:
        return "Serveren " + server.host + " tar ikke imot tilkoblinger p\xe5 port " + names.port +
               ". Sjekk at porten er skrevet riktig. Er den riktig, kan serveren v\xe6re nede en stund: "
               "pr\xf8v igjen senere.";
    case MailTrouble::NoConnection:
        return "Fant ikke serveren " + server.host + " p\xe5 port " + names.port +
               ", eller den svarer ikke. Sjekk at navnet og porten er skrevet riktig, og at maskinen er "
               "koblet til Internett.";
    case MailTrouble::Silent:
        return SilentAdvice(server, names, false);
    case MailTrouble::SilentToTls:
        return SilentAdvice(server, names, true);
    case MailTrouble::NoTlsAnswer:
        if (server.security != MailSecurity::Tls)
            return {};
        // A plain greeting where the TLS handshake was expected.
        return "Serveren svarte ikke med TLS p\xe5 port " + names.port +
               ". Porten er trolig for vanlig tilkobling. Bruk TLS-porten (" + names.tlsPort +
               "), eller skriv " + names.startTls + server.host + ":" + names.port +
               " hvis tilbyderen oppgir STARTTLS for denne porten.";
    case MailTrouble::NoStartTls:
        return "Serveren tilbyr ikke STARTTLS p\xe5 port " + names.port +
               ". Pr\xf8v TLS fra f\xf8rste byte: " + names.tls + server.host + " (port " + names.tlsPort +
               ").";
    case MailTrouble::CertificateUntrusted:
        return "Serverens sertifikat ble ikke godtatt: det er ikke utstedt av noen maskinen stoler p\xe5. "
               "Sjekk at "
               "servernavnet er skrevet n\xf8yaktig slik tilbyderen oppgir det.";
    case MailTrouble::CertificateOtherHost:
        return "Serverens sertifikat ble ikke godtatt: det gjelder et annet servernavn enn " + server.host +
               ". Sjekk at servernavnet er skrevet n\xf8yaktig slik tilbyderen oppgir det.";
    case MailTrouble::Login:
        return LoginAdvice(FindMailProvider(providers, serverText));
    case MailTrouble::SignInAgain:
        return SignInAgainAdvice(FindMailProvider(providers, serverText));
    case MailTrouble::Dropped:
        if (const std::string plain = PlainToTlsPortAdvice(server, names); !plain.empty())
            return plain;
        // Once logged in, the server went away while the mail was counted.
        if (task == MailTask::Count)
            return "Serveren br\xf8t forbindelsen mens e-posten ble talt opp. Sjekk at maskinen er koblet "
                   "til "
                   "Internett, og pr\xf8v igjen om litt. Skjer det hver gang, kan feilen v\xe6re hos "
                   "tilbyderen.";
        return {};
    case MailTrouble::OutOfStep:
        // Bytes that are no greeting, from a port that speaks TLS.
        return error.kind == MailErrorKind::Protocol ? PlainToTlsPortAdvice(server, names) : std::string();
    case MailTrouble::None:
    case MailTrouble::GreetingRefused:
    case MailTrouble::Recipient:
    case MailTrouble::TooLarge:
    case MailTrouble::OwnInput:
    case MailTrouble::Stopped:
        break;
    }
    return {};
}
