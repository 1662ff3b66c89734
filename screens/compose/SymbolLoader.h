#pragma once
// Loads every symbol picture of the "Symbols" folder once a run: into the
// symbol library, into one image list per category, and the first picture of
// each category into the icon list. Within a category a symbol's image index
// is its place among that category's symbols in library order.

#include "model/EmojiTable.h"
#include "model/Symbol.h"
#include "model/SymbolNames.h"
#include "platform/gui/ImageList.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CSymbolLibrary;

// The nine image lists the compose screen owns for the whole run.
struct CSymbolImages
{
    static constexpr int kSymbolSize = 100;
    CSymbolImages();

    std::array<platform::CImageList, kCategoryCount> categories;
    platform::CImageList icons; // one picture per category, blank until one is found
};

// Adds the pictures of `folder` (file names ending in ".bmp" in any case,
// taken in byte order of their names) to `library` with one save of the
// library and one of the id counter. Files that are not plain, hidden, do not
// begin with "BM" or cannot be decoded are left out. False when the folder
// holds no such file name at all (or cannot be read); nothing is added then.
// The pictures of `ownFolder` (the family's own symbols, OwnSymbols.h), when
// given, are read the same way and come first, each in its category; a
// category's icon is its first picture of `folder` all the same.
bool LoadSymbolPictures(const std::string& folder, CSymbolLibrary& library, CSymbolImages& images,
                        const std::string& ownFolder = {});

// The same load in two halves, so that the pictures can be decoded on a
// worker thread while the window shows: ReadSymbolPictures touches no widget,
// pixmap or store and may run on any thread; AddSymbolPictures, on the window
// thread, hands the symbols to the library (the saves) and the pictures to
// `images`. The two together do exactly what LoadSymbolPictures does.
struct CSymbolPictures
{
    bool found = false;                            // a folder held at least one picture file name
    std::vector<std::unique_ptr<CSymbol>> symbols; // without ids, in library order
    CSymbolImages images;
    CEmojiTable emoji; // which symbol pictures which emoji, from the folder's table
};
CSymbolPictures ReadSymbolPictures(const std::string& folder, const std::string& ownFolder = {});
bool AddSymbolPictures(CSymbolPictures pictures, CSymbolLibrary& library, CSymbolImages& images);
