#pragma once
// Which letters a reader sees: all she got, or only those with one friend,
// hers (from the sent letters) and the friend's, the last written first.
// Letters with the same time keep the order they were filed in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CEmail;
class CMailbox;
class CSentMail;
class CUser;
class CUserList;

// A letter in a list, and which store holds it: the sent letters number
// their records apart from the mailbox, so the id alone does not say.
struct LetterRef
{
    CEmail* email = nullptr;
    bool sent = false; // one of the reader's own, from the sent letters
};

// The letters the mailbox holds for the reader.
std::vector<LetterRef> ReceivedLetters(const CMailbox& mailbox, const CUser& reader);
// The letters between the reader and the friend: the friend's to her and hers to the friend.
std::vector<LetterRef> LettersWith(const CMailbox& mailbox, const CSentMail& sent, const CUser& reader,
                                   const CUser& friendUser);
// The reader's friends she has letters with (got or sent), the one with the
// latest letter first, at most `most` of them: the friends a child picks a
// conversation from. Friends with no letters are left out.
std::vector<std::uint32_t> FriendsWithLetters(const CMailbox& mailbox, const CSentMail& sent,
                                              const CUserList& users, const CUser& reader, std::size_t most);
// Whether the letter is one of the sent letters (not a received one).
bool IsSentLetter(const CSentMail& sent, const CEmail* email);
// The language a letter's symbol line was written in: the recipient's (the
// friend's, for a sent letter); the reader's when that profile is gone.
std::string LineLanguage(const CUserList& users, const CEmail& email, bool sent, const CUser& reader);
