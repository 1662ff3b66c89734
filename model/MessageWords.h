#pragma once
// The words a received message is read as pictures from. Mail without MIME
// lines that has a "VIMLO: " line is read from that line as it always was.
// Other mail is read from the text its writer wrote himself (MimeText.h):
// from its "VIMLO: " line when it has one, else from all its words, so that an
// adult who writes "Jeg er glad, hund og sol!" is read as glad, dog and sun.

#include <functional>
#include <string>
#include <string_view>

// One thing a message is read from: a word of its "VIMLO: " line (read
// exactly as written), a word of free text, or an emoji's mark (Emoji.h).
struct MessageItem
{
    enum class Kind
    {
        SymbolLineWord,
        Word,
        Emoji,
    };
    std::string_view text;
    Kind kind;
};

// Hands the items to `visit` in order until it returns false. `mimeHeaders`
// are the message's MIME lines (MimeHeaderLines), empty for mail without MIME.
void ForEachMessageItem(std::string_view mimeHeaders, std::string_view body,
                        const std::function<bool(const MessageItem&)>& visit);
// The same, the items' texts only.
void ForEachMessageWord(std::string_view mimeHeaders, std::string_view body,
                        const std::function<bool(std::string_view)>& visit);

// The text the items come from, in Windows-1252 with emoji as marks: the
// words of a "VIMLO: " line when the message has one, else what the writer
// wrote himself, without quotes. This is what is read aloud.
std::string MessageOwnText(std::string_view mimeHeaders, std::string_view body);

// The words of free text: split at white space, with the punctuation around
// each word taken off (Windows-1252 letters and digits are kept). Emoji marks
// are handed whole, in their places among the words.
void ForEachPlainWord(std::string_view text, const std::function<bool(std::string_view)>& visit);
