#pragma once
// The symbol pictures as the compose screen draws them, decoded when first
// asked for and kept only while they are among the last ones used: a page of
// the symbol row and the places of the canvas need a few dozen, and holding
// every picture of thousands of symbols for the whole run would cost 40 KB
// each.

#include "model/EncodeSymbolLine.h"
#include "model/SymbolNames.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;

// Decodes one symbol picture file as it is stored (LoadBitmapFile); a null
// picture when it cannot. Tests put their own in its place to count decodes.
using SymbolFileDecoder = std::function<QImage(const std::string& path)>;
// The decoder every symbol picture goes through from now on; none restores LoadBitmapFile.
void SetSymbolFileDecoder(SymbolFileDecoder decoder);
// A symbol picture file as drawn: 100 x 100, black transparent; null when it cannot be decoded.
QImage DecodeSymbolPicture(const std::string& path);

class CSymbolPictureCache
{
  public:
    static constexpr int kPictureSize = 100;
    // Four pages of the symbol row and more than the twelve places.
    static constexpr std::size_t kKept = 72;

    // The picture files of each category, in image order: image k of a
    // category is its k-th file.
    void SetFiles(std::array<std::vector<std::string>, kCategoryCount> files);

    int GetCount(int category) const;
    // The picture of a symbol, as drawn; a blank one when its file cannot be
    // decoded any more, a null one outside the lists.
    QImage GetPicture(CSymbolSlot symbol) const;
    QPixmap GetImage(CSymbolSlot symbol) const { return QPixmap::fromImage(GetPicture(symbol)); }
    // Draws the picture with its top-left corner at `topLeft`; nothing outside the lists.
    void Draw(QPainter& painter, CSymbolSlot symbol, QPoint topLeft) const;

  private:
    struct Kept
    {
        CSymbolSlot symbol;
        QImage picture;
        std::uint64_t lastUse = 0;
    };

    std::array<std::vector<std::string>, kCategoryCount> m_files;
    // Filled as pictures are asked for: the cache is the const reader's business.
    mutable std::vector<Kept> m_kept;
    mutable std::uint64_t m_nUses = 0;
};
