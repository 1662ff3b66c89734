#include "model/Conversation.h"

#include "model/Email.h"
#include "model/MailAddress.h"
#include "model/Mailbox.h"
#include "model/SentMail.h"
#include "model/User.h"
#include "model/UserList.h"

#include <algorithm>

namespace
{

void LastWrittenFirst(std::vector<LetterRef>& letters)
{
    std::stable_sort(letters.begin(), letters.end(),
                     [](const LetterRef& a, const LetterRef& b)
                     { return a.email->GetTime() > b.email->GetTime(); });
}

} // namespace

std::vector<LetterRef> ReceivedLetters(const CMailbox& mailbox, const CUser& reader)
{
    std::vector<LetterRef> letters;
    for (int i = 0; i < mailbox.GetCount(); ++i)
    {
        CEmail* email = mailbox.GetAt(i);
        if (SameAddress(email->GetTo(), reader.GetEmail()))
            letters.push_back({email, false});
    }
    LastWrittenFirst(letters);
    return letters;
}

std::vector<LetterRef> LettersWith(const CMailbox& mailbox, const CSentMail& sent, const CUser& reader,
                                   const CUser& friendUser)
{
    std::vector<LetterRef> letters;
    // A friend without an address has written nothing and been sent nothing.
    if (friendUser.GetEmail().empty())
        return letters;
    for (int i = 0; i < mailbox.GetCount(); ++i)
    {
        CEmail* email = mailbox.GetAt(i);
        if (SameAddress(email->GetTo(), reader.GetEmail()) &&
            SameAddress(email->GetFrom(), friendUser.GetEmail()))
            letters.push_back({email, false});
    }
    for (int i = 0; i < sent.GetCount(); ++i)
    {
        CEmail* email = sent.GetAt(i);
        if (SameAddress(email->GetFrom(), reader.GetEmail()) &&
            SameAddress(email->GetTo(), friendUser.GetEmail()))
            letters.push_back({email, true});
    }
    LastWrittenFirst(letters);
    return letters;
}

std::vector<std::uint32_t> FriendsWithLetters(const CMailbox& mailbox, const CSentMail& sent,
                                              const CUserList& users, const CUser& reader, std::size_t most)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> latest; // friend, time of the latest letter
    for (int i = 0; i < reader.GetFriendCount(); ++i)
    {
        const CUser* friendUser = users.FindById(reader.GetFriendAt(i)->GetId());
        if (friendUser == nullptr)
            continue;
        const std::vector<LetterRef> letters = LettersWith(mailbox, sent, reader, *friendUser);
        if (!letters.empty())
            latest.emplace_back(friendUser->GetId(), letters.front().email->GetTime());
    }
    std::stable_sort(latest.begin(), latest.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::uint32_t> friends;
    for (std::size_t i = 0; i < latest.size() && i < most; ++i)
        friends.push_back(latest[i].first);
    return friends;
}

bool IsSentLetter(const CSentMail& sent, const CEmail* email)
{
    return email != nullptr && sent.FindById(email->GetId()) == email;
}

std::string LineLanguage(const CUserList& users, const CEmail& email, bool sent, const CUser& reader)
{
    if (!sent)
        return reader.GetLanguage();
    const std::int64_t id = users.FindIdByEmail(email.GetTo());
    const CUser* recipient = id >= 0 ? users.FindById(static_cast<std::uint32_t>(id)) : nullptr;
    return recipient != nullptr ? recipient->GetLanguage() : reader.GetLanguage();
}
