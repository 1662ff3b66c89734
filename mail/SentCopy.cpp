#include "mail/SentCopy.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <iterator>

namespace
{

constexpr const char* kSentUse = "\\Sent";
constexpr const char* kSentAttribute = "\\SENT";
// The names other mail programs give the folder, and the one we make.
const char* const kSentNames[] = {"Sent", "Sendt"};

const ImapFolder* MarkedSent(const std::vector<ImapFolder>& folders)
{
    const auto found =
        std::find_if(folders.begin(), folders.end(),
                     [](const ImapFolder& folder) { return folder.attributes.count(kSentAttribute) != 0; });
    return found == folders.end() ? nullptr : &*found;
}

} // namespace

bool FindSentFolder(CImapClient& client, std::string& folder, bool& exists)
{
    exists = false;
    std::vector<ImapFolder> folders;
    if (client.HasCapability("SPECIAL-USE") && client.HasCapability("LIST-EXTENDED"))
    {
        if (!client.ListFolders(true, folders))
            return false;
        if (const ImapFolder* marked = MarkedSent(folders))
        {
            folder = marked->name;
            exists = true;
            return true;
        }
    }
    if (!client.ListFolders(false, folders))
        return false;
    if (const ImapFolder* marked = MarkedSent(folders))
    {
        folder = marked->name;
        exists = true;
        return true;
    }
    std::string prefix;
    if (!client.PersonalFolderName("", prefix))
        return false;
    for (const char* name : kSentNames)
    {
        const std::string wanted = platform::ToLowerAscii(prefix + name);
        const auto named = std::find_if(folders.begin(), folders.end(),
                                        [&wanted](const ImapFolder& listed)
                                        { return platform::ToLowerAscii(listed.name) == wanted; });
        if (named != folders.end())
        {
            folder = named->name;
            exists = true;
            return true;
        }
    }
    folder = prefix + kSentNames[0];
    return true;
}

MailError PutInSentFolder(CImapClient& client, bool lookFirst, const std::string& message,
                          const std::string& messageId)
{
    std::string folder;
    bool exists = false;
    bool ok = client.Connect() && FindSentFolder(client, folder, exists);
    if (ok && !exists)
        ok = client.CreateFolder(folder, kSentUse);
    bool there = false;
    if (ok && exists && lookFirst)
        ok = client.HasMessageId(folder, messageId, there);
    if (ok && !there)
        ok = client.AppendMessage(folder, message, "\\Seen");
    if (!ok)
    {
        const MailError failure = client.GetError();
        if (!client.IsSessionLost())
            client.Disconnect();
        client.Abort();
        return failure;
    }
    client.Disconnect();
    return {};
}
