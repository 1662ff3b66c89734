#include "mail/PictureMail.h"

#include "model/MailPictures.h"
#include "platform/Clock.h"
#include "platform/Windows1252.h"

#include <random>

namespace
{

// The width of one picture's box on the page, the picture's own: three boxes
// and their room fit on a phone 390 pixels wide.
constexpr int kBoxWidth = 100;

std::string HtmlEscaped(const std::string& utf8)
{
    std::string out;
    for (const char c : utf8)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Domain(const std::string& address)
{
    const std::size_t at = address.rfind('@');
    std::string domain = at == std::string::npos ? std::string() : address.substr(at + 1);
    for (const char c : domain)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-'))
            return "vimlo.invalid";
    return domain.empty() ? "vimlo.invalid" : domain;
}

// The Content-Disposition parameter that names a picture's file after its
// word ("sol.png"), so that a receiving Vimlo knows which word a picture
// shows and a person saving it gets a name that says what it is. A word of
// plain letters and digits is written as it is; any other goes in UTF-8 as
// RFC 2231 asks, so that no space or quote ever reaches the header.
std::string PictureFileParameter(const std::string& word)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    bool plain = !word.empty();
    for (const char c : word)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_');
    if (plain)
        return "filename=\"" + word + std::string(kSymbolPictureSuffix) + "\"";
    std::string encoded = "filename*=utf-8''";
    for (const char c : platform::Cp1252ToUtf8(word) + std::string(kSymbolPictureSuffix))
    {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.')
        {
            encoded += c;
            continue;
        }
        encoded += '%';
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 15];
    }
    return encoded;
}

std::string HtmlPage(const std::vector<SymbolPicture>& pictures, const std::vector<std::string>& ids,
                     const std::string& senderName, const std::string& inviteLine)
{
    std::string html = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                       "<title>Vimlo</title></head>\r\n"
                       "<body style=\"margin:16px;background:#ffffff;color:#1a2a6c;"
                       "font-family:Andika,Verdana,sans-serif\">\r\n";
    html += "<p style=\"font-size:22px;font-weight:bold;margin:0 0 12px 0\">" +
            HtmlEscaped(platform::Cp1252ToUtf8(senderName)) + "</p>\r\n";
    // Inline boxes, styled where they stand (some mail programs drop a
    // <style> block): a narrow window wraps them onto more lines, in reading
    // order, instead of cutting a row off as a table of fixed rows would.
    html += "<div>";
    for (std::size_t i = 0; i < pictures.size(); ++i)
    {
        const std::string word = HtmlEscaped(platform::Cp1252ToUtf8(pictures[i].word));
        html +=
            "\r\n<div style=\"display:inline-block;vertical-align:top;width:" + std::to_string(kBoxWidth) +
            "px;margin:0 6px 6px 0;padding:4px;background:#eef3ff;border-radius:8px;text-align:center\">"
            "<img src=\"cid:" +
            ids[i] + "\" width=\"100\" height=\"100\" alt=\"" + word +
            "\" style=\"display:block;margin:0 auto\"><span style=\"font-size:18px\">" + word +
            "</span></div>";
    }
    html += "\r\n</div>\r\n<p style=\"font-size:16px;margin:16px 0 0 0;color:#333333\">" +
            HtmlEscaped(inviteLine) + "</p>\r\n</body></html>\r\n";
    return html;
}

} // namespace

std::string EncodeBase64Lines(const std::string& data)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(data.size() * 4 / 3 + data.size() / 57 * 2 + 8);
    std::size_t column = 0;
    for (std::size_t i = 0; i < data.size(); i += 3)
    {
        const auto byte = [&](std::size_t k)
        { return k < data.size() ? static_cast<unsigned char>(data[k]) : 0u; };
        const std::uint32_t bits = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += kAlphabet[(bits >> 18) & 63];
        out += kAlphabet[(bits >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(bits >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kAlphabet[bits & 63] : '=';
        column += 4;
        if (column == 76)
        {
            out += "\r\n";
            column = 0;
        }
    }
    if (column > 0)
        out += "\r\n";
    return out;
}

std::string EncodeQuotedPrintable(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::size_t kLongestLine = 76; // with the "=" of a soft break
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        {
            out += "\r\n";
            column = 0;
            ++i;
            continue;
        }
        const bool lineEndsHere = i + 1 == text.size() || text.compare(i + 1, 2, "\r\n") == 0;
        const bool blank = byte == ' ' || byte == '\t';
        const bool literal = (byte >= 33 && byte <= 126 && byte != '=') || (blank && !lineEndsHere);
        const std::size_t width = literal ? 1 : 3;
        // Room for the "=" of a soft break, unless this is the line's last.
        if (column + width > (lineEndsHere ? kLongestLine : kLongestLine - 1))
        {
            out += "=\r\n";
            column = 0;
        }
        if (literal)
        {
            out += static_cast<char>(byte);
        }
        else
        {
            out += '=';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        column += width;
    }
    return out;
}

namespace
{

bool IsAscii(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The text part as it goes, and the name of its transfer encoding.
struct TextPart
{
    std::string encoding;
    std::string text;
};

TextPart EncodeTextPart(const std::string& line, TextTransfer transfer)
{
    if (IsAscii(line))
        return {"7bit", line};
    if (transfer == TextTransfer::EightBit)
        return {"8bit", line};
    return {"quoted-printable", EncodeQuotedPrintable(line)};
}

} // namespace

std::string NewUniqueText()
{
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text = std::to_string(static_cast<long long>(platform::Now())) + ".";
    for (int i = 0; i < 16; ++i)
        text += kDigits[random() % 36];
    return text;
}

PictureMail BuildPlainMail(const std::string& line, const std::string& senderAddress,
                           const std::string& uniqueText, TextTransfer transfer)
{
    TextPart text = EncodeTextPart(line, transfer);
    return {"MIME-Version: 1.0\r\nContent-Type: text/plain; charset=windows-1252\r\n"
            "Content-Transfer-Encoding: " +
                text.encoding + "\r\n" + MessageIdLine(senderAddress, uniqueText),
            std::move(text.text)};
}

PictureMail BuildPictureMail(const std::string& line, const std::vector<SymbolPicture>& pictures,
                             const std::string& senderName, const std::string& senderAddress,
                             const std::string& uniqueText, const std::string& inviteLine,
                             TextTransfer transfer)
{
    const TextPart text = EncodeTextPart(line, transfer);
    const std::string alternative = "=_vimlo_alt_" + uniqueText;
    const std::string related = "=_vimlo_rel_" + uniqueText;

    // One picture part for each different word; the page shows every symbol.
    std::vector<std::string> ids;
    std::vector<std::size_t> partOfWord;
    std::vector<std::size_t> firstOf; // index in `pictures` of each part
    for (std::size_t i = 0; i < pictures.size(); ++i)
    {
        std::size_t part = firstOf.size();
        for (std::size_t k = 0; k < firstOf.size(); ++k)
            if (pictures[firstOf[k]].word == pictures[i].word)
                part = k;
        if (part == firstOf.size())
            firstOf.push_back(i);
        ids.push_back("symbol" + std::to_string(part + 1) + "." + uniqueText +
                      std::string(kSymbolPictureIdEnd));
    }

    PictureMail mail;
    // A multipart is 8bit when a part in it is; the pictures and the page are
    // base64, so the related part is 7bit.
    const std::string outerEncoding = text.encoding == "8bit" ? "8bit" : "7bit";
    mail.headers = "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"" + alternative +
                   "\"\r\nContent-Transfer-Encoding: " + outerEncoding + "\r\n" +
                   MessageIdLine(senderAddress, uniqueText);
    std::string& body = mail.body;
    body =
        "--" + alternative +
        "\r\nContent-Type: text/plain; charset=windows-1252\r\nContent-Transfer-Encoding: " + text.encoding +
        "\r\n\r\n";
    body += text.text;
    // From here on, no spaces: see the header.
    body += "\r\n--" + alternative + "\r\nContent-Type:multipart/related;type=\"text/html\";boundary=\"" +
            related + "\"\r\nContent-Transfer-Encoding:7bit\r\n\r\n";
    body += "--" + related +
            "\r\nContent-Type:text/html;charset=utf-8\r\nContent-Transfer-Encoding:base64\r\n\r\n";
    body += EncodeBase64Lines(HtmlPage(pictures, ids, senderName, inviteLine));
    for (std::size_t part = 0; part < firstOf.size(); ++part)
    {
        body += "--" + related +
                "\r\nContent-Type:image/png\r\nContent-Transfer-Encoding:base64\r\nContent-ID:<" +
                ids[firstOf[part]] + ">\r\nContent-Disposition:inline;" +
                PictureFileParameter(pictures[firstOf[part]].word) + "\r\n\r\n";
        body += EncodeBase64Lines(pictures[firstOf[part]].png);
    }
    body += "--" + related + "--\r\n--" + alternative + "--\r\n";
    return mail;
}

std::string MessageIdLine(const std::string& senderAddress, const std::string& uniqueText)
{
    return "Message-ID: <" + uniqueText + ".vimlo@" + Domain(senderAddress) + ">\r\n";
}
