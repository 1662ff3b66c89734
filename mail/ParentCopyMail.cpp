#include "mail/ParentCopyMail.h"

#include "mail/InternetMessage.h"
#include "mail/PictureMail.h"
#include "model/HeldHeaders.h"
#include "platform/Utf8.h"
#include "platform/Windows1252.h"

#include <cctype>

namespace
{

// An encoded word holds at most 75 characters: 30 bytes of UTF-8 come to 52.
constexpr std::size_t kEncodedWordBytes = 30;

constexpr const char* kTextKind = "Content-Type: text/plain; charset=utf-8\r\n"
                                  "Content-Transfer-Encoding: quoted-printable\r\n";

// The subject in MIME words (RFC 2047) when it is not plain ASCII, cut
// between characters, never inside one.
std::string HeaderWords(const std::string& utf8)
{
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return utf8;
    std::string out;
    std::size_t at = 0;
    while (at < utf8.size())
    {
        std::size_t end = at;
        while (end < utf8.size())
        {
            const platform::Utf8Char next = platform::ReadUtf8(utf8, end);
            const std::size_t length = next.length == 0 ? 1 : next.length;
            if (end > at && end + length - at > kEncodedWordBytes)
                break;
            end += length;
        }
        std::string base64 = EncodeBase64Lines(utf8.substr(at, end - at));
        while (!base64.empty() && (base64.back() == '\n' || base64.back() == '\r'))
            base64.pop_back();
        // Side by side on one line: the subject is written unfolded.
        if (!out.empty())
            out += ' ';
        out += "=?UTF-8?B?" + base64 + "?=";
        at = end;
    }
    return out;
}

// Line ends as mail carries them: a line feed alone gets its carriage return.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

bool HasEightBitBytes(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// A header value in Windows-1252: mail programs that write UTF-8 in the
// header lines as it is (RFC 6532) are read so too.
std::string HeaderValue(const std::string& heldHeaders, std::string_view name)
{
    const std::string value = HeldHeaderValue(heldHeaders, name);
    return HasEightBitBytes(value) && platform::IsUtf8(value) ? platform::Utf8ToCp1252(value) : value;
}

// Who wrote the letter, as the parent reads it: "Name <address>", the
// address, or the name alone.
std::string Writer(const std::string& heldHeaders)
{
    const std::string from = HeaderValue(heldHeaders, "From");
    const std::string name = SenderDisplayName(from);
    const std::size_t open = from.find('<');
    const std::size_t close = from.find('>', open == std::string::npos ? 0 : open);
    std::string address =
        open != std::string::npos && close != std::string::npos
            ? from.substr(open + 1, close - open - 1)
            : (from.find('@') != std::string::npos && from.find(' ') == std::string::npos ? from
                                                                                          : std::string());
    if (!name.empty() && !address.empty())
        return name + " <" + address + ">";
    if (!address.empty())
        return address;
    if (!name.empty())
        return name;
    return "en ukjent avsender";
}

// The copy's text, in Windows-1252.
std::string CopyText(const ParentCopyLetter& letter, bool attached)
{
    const std::string subject = DecodeHeaderWords(HeaderValue(letter.heldHeaders, "Subject"));
    std::string text = "Kopi av e-post til " + letter.childName + " (" + letter.childAddress + ") fra " +
                       Writer(letter.heldHeaders) + ".\r\n";
    if (!subject.empty())
        text += "Emne: " + subject + "\r\n";
    text += "\r\n";
    switch (letter.reason)
    {
    case CopyReason::Received:
        text += letter.childName + " har f\xe5tt dette brevet i Vimlo.\r\n";
        break;
    case CopyReason::WaitsStranger:
        text += "Brevet venter p\xe5 en voksen fordi avsenderen ikke er en venn av " + letter.childName +
                ". " + letter.childName +
                " ser det ikke f\xf8r en voksen slipper det gjennom i Vimlo (Programoppsett).\r\n";
        break;
    case CopyReason::WaitsNoAddress:
        text += "Brevet venter p\xe5 en voksen fordi avsenderen ikke har en e-postadresse det kan svares "
                "til. " +
                letter.childName +
                " ser det ikke f\xf8r en voksen slipper det gjennom i Vimlo (Programoppsett).\r\n";
        break;
    }
    text += attached ? "Brevet ligger ved slik det kom.\r\n"
                     : "Brevet var st\xf8rre enn 8 MB og ligger ikke ved; bare hodelinjene er med.\r\n";
    return text;
}

} // namespace

std::string BuildParentCopy(const ParentCopyLetter& letter, const std::string& uniqueText)
{
    const std::string boundary = "=_vimlo_copy_" + uniqueText;
    const bool attached = letter.headerBlock.size() + letter.body.size() <= kParentCopyLargestLetter;
    const std::string waits = letter.reason == CopyReason::Received ? "" : " venter p\xe5 en voksen";
    const std::string subject = "Kopi: e-post til " + letter.childName + waits;

    std::string copy = "Subject: " + HeaderWords(platform::Cp1252ToUtf8(subject)) + "\r\n";
    copy += "MIME-Version: 1.0\r\n";
    copy += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    copy += MessageIdLine(letter.childAddress, uniqueText);
    // Sent by the program, not written by the child: no mail program answers it.
    copy += "Auto-Submitted: auto-generated\r\n";
    copy += std::string(kParentCopyHeader) + ": yes\r\n";
    copy += "\r\n";

    copy += "--" + boundary + "\r\n" + kTextKind + "\r\n";
    copy += EncodeQuotedPrintable(platform::Cp1252ToUtf8(CopyText(letter, attached)));
    copy += "\r\n--" + boundary + "\r\n";
    std::string original = WithCrLf(letter.headerBlock) + "\r\n";
    if (attached)
    {
        original += "\r\n" + WithCrLf(letter.body);
        if (original.size() < 2 || original.compare(original.size() - 2, 2, "\r\n") != 0)
            original += "\r\n";
        // message/rfc822 is never encoded: its bytes say what they are.
        copy += "Content-Type: message/rfc822\r\n";
        copy += std::string("Content-Transfer-Encoding: ") + (HasEightBitBytes(original) ? "8bit" : "7bit") +
                "\r\n";
    }
    else
    {
        copy += "Content-Type: text/rfc822-headers\r\n";
        copy += std::string("Content-Transfer-Encoding: ") + (HasEightBitBytes(original) ? "8bit" : "7bit") +
                "\r\n";
    }
    copy += "Content-Disposition: attachment\r\n\r\n";
    // The line end before a boundary belongs to the boundary: the letter's
    // own last line end stays the letter's.
    copy += original;
    copy += "\r\n--" + boundary + "--\r\n";
    return copy;
}

bool ParentCopyToMessage(const std::string& copy, CInternetMessage& message)
{
    static const std::string kSubject = "Subject: ";
    const std::size_t end = copy.find("\r\n\r\n");
    if (end == std::string::npos || copy.compare(0, kSubject.size(), kSubject) != 0)
        return false;
    const std::size_t subjectEnd = copy.find("\r\n");
    message.m_subject = copy.substr(kSubject.size(), subjectEnd - kSubject.size());
    message.m_extraHeaders = copy.substr(subjectEnd + 2, end + 2 - (subjectEnd + 2));
    message.m_body = copy.substr(end + 4);
    return true;
}

bool IsParentCopy(std::string_view headerBlock)
{
    const std::string_view name = kParentCopyHeader;
    std::size_t at = 0;
    while (at < headerBlock.size())
    {
        std::size_t end = headerBlock.find("\r\n", at);
        if (end == std::string_view::npos)
            end = headerBlock.size();
        const std::string_view line = headerBlock.substr(at, end - at);
        if (line.size() > name.size() && line[name.size()] == ':')
        {
            bool same = true;
            for (std::size_t i = 0; i < name.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(line[i])) ==
                       std::tolower(static_cast<unsigned char>(name[i]));
            if (same)
                return true;
        }
        at = end + 2;
    }
    return false;
}
