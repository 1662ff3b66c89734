#pragma once
// Loads every symbol picture of the "Symbols" folder once a run: into the
// symbol library, into one image list per category, and the first picture of
// each category into the icon list. Within a category a symbol's image index
// is its place among that category's symbols in library order.

#include "model/SymbolNames.h"
#include "platform/gui/ImageList.h"

#include <array>
#include <string>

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
bool LoadSymbolPictures(const std::string& folder, CSymbolLibrary& library, CSymbolImages& images);
