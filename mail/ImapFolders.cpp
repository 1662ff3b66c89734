// CImapClient's folder commands: listing the folders, making one, putting a
// message into one, and looking for a message there by its Message-ID.

#include "mail/ImapClient.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <optional>

namespace
{

// A folder name or search text as an IMAP quoted string; none for text that
// a quoted string cannot hold (folder names are 7-bit, RFC 3501 5.1.3).
std::optional<std::string> Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c <= 0 || static_cast<unsigned char>(c) >= 128 || c == '\r' || c == '\n')
            return std::nullopt;
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

const MailError kUnquotable{MailErrorKind::Input, "Folder name not 7-bit"};

// "* LIST (\HasNoChildren \Sent) "." "Sent"": attributes, separator, name.
std::optional<ImapFolder> ListedFolder(const imap::Response& response)
{
    if (response.name != "LIST" || response.values.size() < 3 ||
        response.values[0].type != imap::Value::Type::List ||
        response.values[2].type == imap::Value::Type::Nil ||
        response.values[2].type == imap::Value::Type::List)
        return std::nullopt;
    ImapFolder folder;
    folder.name = response.values[2].text;
    for (const imap::Value& attribute : response.values[0].items)
        folder.attributes.insert(platform::ToUpperAscii(attribute.text));
    return folder;
}

} // namespace

bool CImapClient::ListFolders(bool specialUseOnly, std::vector<ImapFolder>& folders)
{
    folders.clear();
    return Command(specialUseOnly ? "LIST (SPECIAL-USE) \"\" \"*\"" : "LIST \"\" \"*\"", IMAP_FOLDERS,
                   [&](imap::Response& response)
                   {
                       if (std::optional<ImapFolder> folder = ListedFolder(response))
                           folders.push_back(std::move(*folder));
                   });
}

bool CImapClient::CreateFolder(const std::string& name, const std::string& specialUse)
{
    const std::optional<std::string> quoted = Quoted(name);
    if (!quoted)
    {
        Fail(kUnquotable);
        return false;
    }
    std::string command = "CREATE " + *quoted;
    if (!specialUse.empty() && HasCapability("CREATE-SPECIAL-USE"))
        command += " (USE (" + specialUse + "))";
    return Command(command, IMAP_CREATE);
}

bool CImapClient::AppendMessage(const std::string& folder, const std::string& message,
                                const std::string& flags)
{
    const std::optional<std::string> quoted = Quoted(folder);
    if (!quoted)
    {
        Fail(kUnquotable);
        return false;
    }
    // The message goes as a literal, after the server's "+".
    const std::string head =
        "APPEND " + *quoted + " (" + flags + ") {" + std::to_string(message.size()) + "}\r\n";
    return Command({head, message}, {}, IMAP_APPEND);
}

bool CImapClient::HasMessageId(const std::string& folder, const std::string& messageId, bool& found)
{
    found = false;
    const std::optional<std::string> quoted = Quoted(folder);
    const std::optional<std::string> id = Quoted(messageId);
    if (!quoted || !id)
    {
        Fail(kUnquotable);
        return false;
    }
    if (!Command("EXAMINE " + *quoted, IMAP_FOLDERS))
        return false;
    return Command("UID SEARCH HEADER Message-ID " + *id, IMAP_FOLDERS,
                   [&](imap::Response& response)
                   {
                       if (response.name == "SEARCH" && !response.values.empty())
                           found = true;
                   });
}
