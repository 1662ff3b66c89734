#include "model/MailPictures.h"

#include "model/MimeText.h"
#include "platform/AsciiText.h"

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
                            IsPictureType(part.type) ||
                            (part.type == "application/octet-stream" && HasPictureName(part.fileName));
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
