/*
 * Turns stored picture paths into file names and back. PictureFile decodes the stored text and
 * finds the place it names, and PictureToShow drops the result when no file is there.
 * StoredPicturePath goes the other way, from a file name to the text to store.
 */
#include "model/PicturePath.h"

#include "model/Session.h"
#include "model/User.h"
#include "platform/FileIo.h"
#include "platform/Windows1252.h"

#include <string_view>

namespace
{

constexpr std::string_view kPicturesFolder = "/Pictures/";

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

} // namespace

std::string PictureFile(const std::string& folder, const std::string& stored)
{
    // Without this, an empty path would count as relative and give the folder itself.
    if (stored.empty())
        return {};
    const std::string path = platform::Cp1252ToUtf8(stored);
    if (!IsAbsolute(path))
        return folder + path;
    if (platform::IsPlainFile(path))
        return path;
    // A copy the dialogs made in the pictures folder of where this program
    // folder was before it was copied or moved.
    const std::size_t tail = path.rfind(kPicturesFolder);
    if (tail != std::string::npos && !folder.empty())
    {
        // With folder "/new/", "/old/Pictures/anna.bmp" becomes "/new/Pictures/anna.bmp"; tail + 1
        // skips the slash that folder already ends with.
        const std::string moved = folder + path.substr(tail + 1);
        if (platform::IsPlainFile(moved))
            return moved;
    }
    return path;
}

std::string PictureToShow(const std::string& folder, const std::string& stored)
{
    std::string file = PictureFile(folder, stored);
    return platform::IsPlainFile(file) ? file : std::string();
}

std::string PictureToShow(const CSession& session, const CUser* user)
{
    return user != nullptr ? PictureToShow(session.GetFolder(), user->GetPath()) : std::string();
}

std::optional<std::string> StoredPicturePath(const std::string& folder, const std::string& file)
{
    std::string path = file;
    // Relies on the folder's closing slash: "/app" alone would also match "/apple/a.bmp".
    if (!folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
        path.erase(0, folder.size());
    const std::string stored = platform::Utf8ToCp1252(path);
    // A character lost in the conversion shows up as a difference after converting back.
    if (platform::Cp1252ToUtf8(stored) != path || path.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    return stored;
}
