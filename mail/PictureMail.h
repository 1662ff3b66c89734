#pragma once
// The message as it is sent: multipart/alternative with the symbol line as
// its plain-text part, byte for byte, and an HTML page that shows the symbols
// as pictures (inline PNG parts) for people who read the mail in their own
// mail program. After the plain part's "VIMLO: " line no space follows
// anywhere in the message (HTML and pictures are base64, the later header
// lines are written without spaces), so a receiver that reads the words
// after "VIMLO: " up to the end finds the line's words and nothing else.

#include <string>
#include <vector>

// One symbol of the line: its word (Windows-1252, in the recipient's
// language) and its picture as a PNG file.
struct SymbolPicture
{
    std::string word;
    std::string png;
};

// How the text part may travel: 8-bit bytes as they are, to a server that
// takes them (8BITMIME), or seven bits only, when it does not. A line of
// ASCII alone goes as it is either way.
enum class TextTransfer
{
    EightBit,
    SevenBit,
};

struct PictureMail
{
    std::string headers; // MIME-Version, Content-Type and Message-ID lines, each ended by CR LF
    std::string body;
};

// The picture mail for `line`, with `pictures` in the line's order (one part
// per different word) and the sender's name (Windows-1252) above them, and
// `inviteLine` (UTF-8, AnswerInvite.h) below them.
// `uniqueText` makes the boundaries and the Message-ID unique; `senderAddress`
// gives the Message-ID its domain.
// The text part is 7bit, 8bit or quoted-printable as `transfer` allows, and
// every part and multipart says so in its Content-Transfer-Encoding.
PictureMail BuildPictureMail(const std::string& line, const std::vector<SymbolPicture>& pictures,
                             const std::string& senderName, const std::string& senderAddress,
                             const std::string& uniqueText, const std::string& inviteLine,
                             TextTransfer transfer = TextTransfer::EightBit);

// The line alone, as a plain-text message labelled with its charset, for
// recipients whose mail program takes no more.
PictureMail BuildPlainMail(const std::string& line, const std::string& senderAddress,
                           const std::string& uniqueText, TextTransfer transfer = TextTransfer::EightBit);

// Base64 in lines of 76 characters, each ended by CR LF.
std::string EncodeBase64Lines(const std::string& data);

// Quoted-printable (RFC 2045) of text whose lines end with CR LF: the line
// ends stay, every other byte outside printable ASCII is =XX, as is a space
// or tab at the end of a line, and lines longer than 76 are broken softly.
std::string EncodeQuotedPrintable(const std::string& text);

// The Message-ID line for `uniqueText`, in the sender's domain, ended by CR LF.
std::string MessageIdLine(const std::string& senderAddress, const std::string& uniqueText);

// A text to make boundaries and Message-IDs unique: the time and random digits.
std::string NewUniqueText();
