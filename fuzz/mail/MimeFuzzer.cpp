// Feeds arbitrary messages to the MIME reader and checks the picture mail
// against it.
//
// Input: a header block, an empty line ("\n\n"), then the body; without the
// empty line all of it is the body of a message whose MIME lines are the
// first line. Besides the sanitizers it checks: the reader's outputs are no
// longer than the bytes they come from where the encoding says so, base64
// written by the sender reads back, and a picture mail made from the input's
// words reads back as exactly its line, with no space after it.

#include "mail/PictureMail.h"
#include "model/Charsets.h"
#include "model/Emoji.h"
#include "model/EmojiTable.h"
#include "model/HtmlText.h"
#include "model/MailPictures.h"
#include "model/MessageWords.h"
#include "model/MimeText.h"
#include "model/ReplyText.h"
#include "model/TransferDecoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find("\n\n");
    if (split == std::string_view::npos)
        split = input.find('\n');
    const std::string_view block = split == std::string_view::npos ? input : input.substr(0, split);
    const std::string_view body =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const std::string headers = MimeHeaderLines(block);
    Check(headers.size() <= block.size() + 64 * (block.size() / 2 + 1));
    const std::string text = MimeMessageText(headers.empty() ? std::string_view(block) : headers, body);
    const std::string own = OwnText(text);
    std::size_t words = 0;
    ForEachMessageWord(headers, body,
                       [&](std::string_view)
                       {
                           ++words;
                           return words < 100000;
                       });
    ForEachPlainWord(input,
                     [](std::string_view word)
                     {
                         Check(!word.empty());
                         Check(word.find_first_of(" \t\r\n") == std::string_view::npos);
                         return true;
                     });
    Check(DecodeQuotedPrintable(input).size() <= input.size());
    Check(ToWindows1252(input, "utf-8").size() <= input.size());
    Check(ToWindows1252(input, "iso-8859-15").size() <= input.size());
    Check(HtmlToText(input).size() <= input.size());
    Check(DecodeBase64(EncodeBase64Lines(std::string(input))) == input);

    // Emoji kept as marks: every mark a word holds is whole, and the text
    // with its emoji back in UTF-8 is no longer than the UTF-8 it came from.
    const std::string marked = ToWindows1252(input, "utf-8", EmojiMarks::Keep);
    Check(EmojiTextToUtf8(marked).size() <= input.size());
    ForEachPlainWord(marked,
                     [](std::string_view word)
                     {
                         Check(word.front() != kEmojiMark || IsEmojiMark(word));
                         return true;
                     });
    ForEachMessageItem(headers, body,
                       [](const MessageItem& item)
                       {
                           Check(item.kind != MessageItem::Kind::Emoji || !EmojiOfMark(item.text).empty());
                           return true;
                       });
    // Pictures: sizes from arbitrary headers stay within the limits, and the
    // pictures of a letter are few and whole.
    if (const auto size = ReadPictureSize(input))
        Check(size->width <= kMaxPictureSide && size->height <= kMaxPictureSide &&
              std::uint64_t{size->width} * size->height <= kMaxPicturePixels);
    const std::vector<CMailPicture> pictures = MailPictures(headers, body);
    Check(pictures.size() <= kMaxMailPictures);
    for (const CMailPicture& picture : pictures)
        Check(ReadPictureSize(picture.bytes).has_value());

    CEmojiTable table;
    table.Parse(input);
    for (const char32_t base : {U'\U0001F436', U'\u2764', U'\U0001F469'})
        (void)table.SymbolOf(std::u32string{base, U'\u200D', U'\u2640', U'\uFE0F'});

    // A picture mail whose line holds the input's bytes (no line breaks, as
    // the symbol line has none) reads back as that line.
    std::string line = "VIMLO: ";
    for (const char c : input.substr(0, 2000))
        if (c != '\r' && c != '\n')
            line += c;
    const PictureMail mail = BuildPictureMail(
        line, {{std::string(block.substr(0, 40)), std::string(body.substr(0, 200))}},
        std::string(input.substr(0, 30)), "anna@example.org", "1.fuzz", std::string(input.substr(0, 60)));
    const std::size_t at = mail.body.find(line);
    Check(at != std::string::npos);
    Check(mail.body.find(' ', at + line.size()) == std::string::npos);
    Check(MimeMessageText(MimeHeaderLines(mail.headers), mail.body) == line);
    return 0;
}
