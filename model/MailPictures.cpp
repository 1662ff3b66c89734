#include "model/MailPictures.h"

#include "model/MimeText.h"
#include "platform/AsciiText.h"
#include "platform/Utf8.h"
#include "platform/Windows1252.h"

namespace
{

bool IsPictureType(std::string_view type)
{
    return type == "image/jpeg" || type == "image/jpg" || type == "image/pjpeg" || type == "image/png" ||
           type == "image/gif";
}

// Some mail programs send a photo as bytes of no stated kind, named by its file.
bool HasPictureName(std::string_view name)
{
    for (const std::string_view extension : {".jpg", ".jpeg", ".png", ".gif"})
        if (platform::EndsWithNoCase(name, extension))
            return true;
    return false;
}

// A part a Vimlo picture mail made for one of its symbols.
bool IsSymbolPicturePart(const MimePart& part)
{
    return part.type == "image/png" && part.contentId.size() > kSymbolPictureIdEnd.size() &&
           platform::EndsWithNoCase(part.contentId, kSymbolPictureIdEnd);
}

// The word a symbol's picture part is named by: UTF-8 when the name is
// (the RFC 2231 form the picture mail writes), else Windows-1252 as it stands.
std::string WordOfPicturePart(const MimePart& part)
{
    if (!platform::EndsWithNoCase(part.fileName, kSymbolPictureSuffix))
        return {};
    const std::string_view name =
        std::string_view(part.fileName).substr(0, part.fileName.size() - kSymbolPictureSuffix.size());
    const std::string word = platform::IsUtf8(name) ? platform::Utf8ToCp1252(name) : std::string(name);
    for (const char c : word)
        if (platform::IsAsciiSpace(c) || c == '?')
            return {};
    return platform::ToLowerCp1252(word);
}

} // namespace

std::vector<CMailPicture> MailPictures(std::string_view mimeHeaders, std::string_view body)
{
    std::vector<CMailPicture> pictures;
    if (mimeHeaders.empty())
        return pictures; // mail without MIME has no parts
    ForEachMimePart(mimeHeaders, body,
                    [&pictures](const MimePart& part)
                    {
                        const bool picture =
                            (IsPictureType(part.type) ||
                             (part.type == "application/octet-stream" && HasPictureName(part.fileName))) &&
                            !IsSymbolPicturePart(part);
                        // base64 takes four bytes for three: a longer body holds a bigger file.
                        if (!picture || part.body.size() / 4 * 3 > kMaxPictureFileBytes)
                            return true;
                        std::string bytes = MimePartBytes(part);
                        if (const auto size = ReadPictureSize(bytes))
                            pictures.push_back(CMailPicture{part.fileName, std::move(bytes), *size});
                        return pictures.size() < kMaxMailPictures;
                    });
    return pictures;
}

std::vector<CSymbolMailPicture> SymbolMailPictures(std::string_view mimeHeaders, std::string_view body)
{
    std::vector<CSymbolMailPicture> pictures;
    if (mimeHeaders.empty())
        return pictures;
    ForEachMimePart(mimeHeaders, body,
                    [&pictures](const MimePart& part)
                    {
                        if (!IsSymbolPicturePart(part) || part.body.size() / 4 * 3 > kMaxPictureFileBytes)
                            return true;
                        std::string word = WordOfPicturePart(part);
                        if (word.empty() || FindSymbolMailPicture(pictures, word) != nullptr)
                            return true;
                        std::string bytes = MimePartBytes(part);
                        if (ReadPictureSize(bytes))
                            pictures.push_back(CSymbolMailPicture{std::move(word), std::move(bytes)});
                        // A line holds far fewer words than this.
                        return pictures.size() < kMaxSymbolMailPictures;
                    });
    return pictures;
}

const CSymbolMailPicture* FindSymbolMailPicture(const std::vector<CSymbolMailPicture>& pictures,
                                                std::string_view word)
{
    const std::string lower = platform::ToLowerCp1252(word);
    for (const CSymbolMailPicture& picture : pictures)
        if (picture.word == lower)
            return &picture;
    return nullptr;
}
