#include "screens/compose/SymbolLoader.h"

#include "model/SymbolLibrary.h"
#include "platform/FileIo.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/Text.h"

#include <array>
#include <memory>
#include <vector>

CSymbolImages::CSymbolImages() : icons({kSymbolSize, kSymbolSize})
{
    icons.SetImageCount(kCategoryCount);
}

namespace
{

// Adds the pictures of `folder` to `read`, `counts` the pictures of each
// category so far; whether the folder held a picture file name.
bool ReadFolder(const std::string& folder, CSymbolPictures& read, bool shipped,
                std::array<int, kCategoryCount>& counts, std::array<bool, kCategoryCount>& shippedIcon)
{
    const platform::FolderListing listing = platform::ListFiles(folder, ".bmp");
    if (listing.status != platform::FolderListing::Status::Ok || listing.names.empty())
        return false;

    read.symbols.reserve(read.symbols.size() + listing.names.size());
    for (const std::string& fileName : listing.names)
    {
        const std::string path = folder + "/" + fileName;
        // Only files that begin with "BM" are read as pictures. One that cannot
        // be decoded would take a place in its list without an image; it is
        // left out altogether.
        if (!platform::CanLoadBitmapFile(platform::FromFilePath(path)))
            continue;

        auto symbol = std::make_unique<CSymbol>();
        const int category = CategoryOfFileName(fileName);
        symbol->SetCategory(category);
        symbol->SetPath(path);
        symbol->SetName(SymbolNameOfFileName(fileName));
        int image = -1;
        if (category >= 0)
        {
            const auto index = static_cast<std::size_t>(category);
            image = counts[index]++;
            // The icon shows on the list's white like the symbols, black left
            // out: the first shipped picture of the category, so that a
            // family's own photo does not stand for a whole category.
            if (image == 0 || (shipped && !shippedIcon[index]))
            {
                if (const QImage icon = DecodeSymbolPicture(path); !icon.isNull())
                    read.icons.Replace(category, icon);
            }
            shippedIcon[index] = shippedIcon[index] || shipped;
        }
        symbol->SetImage(image);
        read.symbols.push_back(std::move(symbol));
    }
    return true;
}

} // namespace

CSymbolPictures ReadSymbolPictures(const std::string& folder, const std::string& ownFolder)
{
    CSymbolPictures read;
    read.icons.SetImageCount(kCategoryCount);
    std::array<int, kCategoryCount> counts{};
    std::array<bool, kCategoryCount> shippedIcon{};
    // The family's own symbols come first in their categories.
    const bool own = !ownFolder.empty() && ReadFolder(ownFolder, read, false, counts, shippedIcon);
    read.found = ReadFolder(folder, read, true, counts, shippedIcon) || own;
    // A folder without the table still gives its pictures; emoji then find none.
    read.emoji.Load(folder + "/" + std::string(CEmojiTable::kFileName));
    return read;
}

bool AddSymbolPictures(CSymbolPictures pictures, CSymbolLibrary& library, CSymbolImages& images)
{
    if (!pictures.found)
        return false;
    std::array<std::vector<std::string>, kCategoryCount> files;
    for (const auto& symbol : pictures.symbols)
    {
        if (symbol->GetCategory() >= 0)
            files[static_cast<std::size_t>(symbol->GetCategory())].push_back(symbol->GetPath());
    }
    images.pictures.SetFiles(std::move(files));
    images.icons = std::move(pictures.icons);
    // A start-up killed while writing the library left its temporary file.
    platform::RemoveLeftoverTemporaryFiles(library.GetFileName());
    library.SetEmojiTable(std::move(pictures.emoji));
    library.AddAll(std::move(pictures.symbols));
    return true;
}

bool LoadSymbolPictures(const std::string& folder, CSymbolLibrary& library, CSymbolImages& images,
                        const std::string& ownFolder)
{
    return AddSymbolPictures(ReadSymbolPictures(folder, ownFolder), library, images);
}
