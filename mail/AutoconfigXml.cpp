#include "mail/AutoconfigXml.h"

#include "platform/AsciiText.h"

#include <charconv>

namespace
{

// The text with the five XML entities and numeric ASCII references replaced.
std::string Unescape(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        bool replaced = false;
        if (text[i] == '&')
        {
            for (const auto& [entity, c] : kEntities)
            {
                if (text.substr(i, entity.size()) == entity)
                {
                    out += c;
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
            if (!replaced && text.substr(i, 2) == "&#")
            {
                const std::size_t end = text.find(';', i);
                unsigned value = 0;
                const bool hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
                const char* first = text.data() + i + (hex ? 3 : 2);
                if (end != std::string_view::npos &&
                    std::from_chars(first, text.data() + end, value, hex ? 16 : 10).ec == std::errc() &&
                    value > 0 && value < 0x80)
                {
                    out += static_cast<char>(value);
                    i = end;
                    replaced = true;
                }
            }
        }
        if (!replaced)
            out += text[i];
    }
    return out;
}

// The value of attribute `name` in a start tag's text, or "".
std::string Attribute(std::string_view tag, std::string_view name)
{
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1))
    {
        if (at == 0 || !platform::IsBlank(tag[at - 1]))
            continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && platform::IsBlank(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && platform::IsBlank(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            continue;
        const std::size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos)
            return {};
        return Unescape(tag.substr(i + 1, end - i - 1));
    }
    return {};
}

} // namespace

AutoconfigDocument ParseAutoconfig(std::string_view xml)
{
    AutoconfigDocument document;
    AutoconfigServer server;
    bool inServer = false;
    bool outgoing = false;
    std::string element; // the innermost element inside a server
    std::size_t textStart = 0;
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos)
    {
        if (xml.substr(at, 4) == "<!--")
        {
            const std::size_t end = xml.find("-->", at + 4);
            if (end == std::string_view::npos)
                break;
            at = end + 3;
            continue;
        }
        const std::size_t end = xml.find('>', at);
        if (end == std::string_view::npos)
            break;
        std::string_view tag = xml.substr(at + 1, end - at - 1);
        const bool closing = !tag.empty() && tag.front() == '/';
        const bool empty = !tag.empty() && tag.back() == '/';
        if (closing)
            tag.remove_prefix(1);
        if (empty)
            tag.remove_suffix(1);
        std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n"));
        // A prefix ("cfg:hostname") does not change what an element is.
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        if (name == "clientConfig" && !closing)
            document.read = true;
        else if ((name == "incomingServer" || name == "outgoingServer") && !closing)
        {
            inServer = !empty;
            outgoing = name == "outgoingServer";
            server = AutoconfigServer();
            server.type = platform::ToLowerAscii(Attribute(tag, "type"));
        }
        else if ((name == "incomingServer" || name == "outgoingServer") && closing && inServer)
        {
            (outgoing ? document.outgoing : document.incoming).push_back(server);
            inServer = false;
        }
        else if (inServer && !closing && !empty)
        {
            element = std::string(name);
            textStart = end + 1;
        }
        else if (inServer && closing && name == element)
        {
            const std::string text = Unescape(platform::Trim(xml.substr(textStart, at - textStart)));
            if (element == "hostname")
                server.hostname = platform::ToLowerAscii(text);
            else if (element == "port")
                std::from_chars(text.data(), text.data() + text.size(), server.port);
            else if (element == "socketType")
                server.socketType = text;
            else if (element == "username")
                server.username = text;
            else if (element == "authentication")
                server.authentication.push_back(text);
            element.clear();
        }
        at = end + 1;
    }
    return document;
}

std::string FillInLogin(const std::string& username, const std::string& address)
{
    const std::size_t atSign = address.rfind('@');
    const std::string local = address.substr(0, atSign);
    const std::string domain = atSign == std::string::npos ? std::string() : address.substr(atSign + 1);
    std::string login = username;
    for (const auto& [mark, value] :
         {std::pair<std::string_view, const std::string&>{"%EMAILADDRESS%", address},
          {"%EMAILLOCALPART%", local},
          {"%EMAILDOMAIN%", domain}})
    {
        for (std::size_t at = login.find(mark); at != std::string::npos;
             at = login.find(mark, at + value.size()))
            login.replace(at, mark.size(), value);
    }
    return login;
}
