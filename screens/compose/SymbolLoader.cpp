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

CSymbolPictures ReadSymbolPictures(const std::string& folder)
{
    CSymbolPictures read;
    read.icons.SetImageCount(kCategoryCount);
    const platform::FolderListing listing = platform::ListFiles(folder, ".bmp");
    if (listing.status != platform::FolderListing::Status::Ok || listing.names.empty())
        return read;
    read.found = true;

    std::array<int, kCategoryCount> counts{};
    read.symbols.reserve(listing.names.size());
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
            image = counts[static_cast<std::size_t>(category)]++;
            // The icon is the category's first picture, drawn on the list's
            // white like the symbols, black left out.
            if (const QImage icon = image == 0 ? DecodeSymbolPicture(path) : QImage(); !icon.isNull())
                read.icons.Replace(category, icon);
        }
        symbol->SetImage(image);
        read.symbols.push_back(std::move(symbol));
    }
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

bool LoadSymbolPictures(const std::string& folder, CSymbolLibrary& library, CSymbolImages& images)
{
    return AddSymbolPictures(ReadSymbolPictures(folder), library, images);
}
