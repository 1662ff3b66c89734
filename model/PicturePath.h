#pragma once
// A user's picture path as the user list stores it and as the file system
// names it. The stored path is Windows-1252 text like every stored string; a
// picture inside the program folder is stored relative to it
// ("Pictures/anna.bmp"), so that the folder can be copied or moved and keep
// its pictures. Everything the program opens is a path in the file system's
// own encoding (UTF-8), as CSession's program folder is.

#include <optional>
#include <string>

class CSession;
class CUser;

// The file that a stored picture path names: a relative path lies in
// `folder` (the program folder, ending with "/"). An absolute path into the
// "Pictures" folder of a program folder that is gone stands for the picture
// of the same name in this program folder's "Pictures", if there is one.
// Empty when no picture is stored.
std::string PictureFile(const std::string& folder, const std::string& stored);

// The picture to show for a stored path: its file, or empty (which shows
// "unknown.bmp") when the file cannot be found.
std::string PictureToShow(const std::string& folder, const std::string& stored);
std::string PictureToShow(const CSession& session, const CUser* user);

// The text to store for the picture file `file` (an absolute path): relative
// when it lies inside `folder`, else the whole path. None when Windows-1252
// cannot hold it or it holds a line break.
std::optional<std::string> StoredPicturePath(const std::string& folder, const std::string& file);
