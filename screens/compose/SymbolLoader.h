#pragma once
// Loads the symbols of the "Symbols" folder once a run: into the symbol
// library, their picture files into the compose screen's picture cache, and
// the first picture of each category into the icon list. Within a category a
// symbol's image index is its place among that category's symbols in library
// order. The pictures themselves are decoded when the screen first shows them.

#include "model/EmojiTable.h"
#include "model/Symbol.h"
#include "model/SymbolNames.h"
#include "platform/gui/ImageList.h"
#include "screens/compose/SymbolPictureCache.h"

#include <memory>
#include <string>
#include <vector>

class CSymbolLibrary;

// The pictures the compose screen owns for the whole run.
struct CSymbolImages
{
    static constexpr int kSymbolSize = CSymbolPictureCache::kPictureSize;
    CSymbolImages();

    CSymbolPictureCache pictures; // each category's pictures, decoded as they are shown
    platform::CImageList icons;   // one picture per category, blank until one is found
};

// Adds the pictures of `folder` (file names ending in ".bmp" in any case,
// taken in byte order of their names) to `library` with one save of the
// library and one of the id counter. Files that are not plain, hidden, do not
// begin with "BM" or would not decode are left out (their pixels are not
// decoded to find that out). False when the folder holds no such file name at
// all (or cannot be read); nothing is added then.
// The pictures of `ownFolder` (the family's own symbols, OwnSymbols.h), when
// given, are read the same way and come first, each in its category; a
// category's icon is its first picture of `folder` all the same.
bool LoadSymbolPictures(const std::string& folder, CSymbolLibrary& library, CSymbolImages& images,
                        const std::string& ownFolder = {});

// The same load in two halves, so that the files can be read on a worker
// thread while the window shows: ReadSymbolPictures touches no widget,
// pixmap or store and may run on any thread; AddSymbolPictures, on the window
// thread, hands the symbols to the library (the saves) and the pictures to
// `images`. The two together do exactly what LoadSymbolPictures does.
struct CSymbolPictures
{
    bool found = false;                            // a folder held at least one picture file name
    std::vector<std::unique_ptr<CSymbol>> symbols; // without ids, in library order
    platform::CImageList icons{{CSymbolImages::kSymbolSize, CSymbolImages::kSymbolSize}};
    CEmojiTable emoji; // which symbol pictures which emoji, from the folder's table
};
CSymbolPictures ReadSymbolPictures(const std::string& folder, const std::string& ownFolder = {});
bool AddSymbolPictures(CSymbolPictures pictures, CSymbolLibrary& library, CSymbolImages& images);
