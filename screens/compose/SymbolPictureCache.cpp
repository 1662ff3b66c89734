#include "screens/compose/SymbolPictureCache.h"

#include "platform/gui/BitmapFile.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Text.h"

#include <QPainter>

#include <algorithm>

namespace
{

SymbolFileDecoder& Decoder()
{
    static SymbolFileDecoder decoder;
    return decoder;
}

QImage LoadPicture(const std::string& path)
{
    QImage picture;
    std::int32_t height = 0, width = 0;
    if (!platform::LoadBitmapFile(platform::FromFilePath(path), picture, nullptr, height, width))
        return QImage();
    return picture;
}

} // namespace

void SetSymbolFileDecoder(SymbolFileDecoder decoder)
{
    Decoder() = std::move(decoder);
}

QImage DecodeSymbolPicture(const std::string& path)
{
    const QImage picture = Decoder() ? Decoder()(path) : LoadPicture(path);
    if (picture.isNull())
        return QImage();
    const int size = CSymbolPictureCache::kPictureSize;
    return platform::MaskedPicture(picture, QSize(size, size), qRgb(0, 0, 0));
}

void CSymbolPictureCache::SetFiles(std::array<std::vector<std::string>, kCategoryCount> files)
{
    m_files = std::move(files);
    m_kept.clear();
}

int CSymbolPictureCache::GetCount(int category) const
{
    if (category < 0 || category >= kCategoryCount)
        return 0;
    return static_cast<int>(m_files[static_cast<std::size_t>(category)].size());
}

QImage CSymbolPictureCache::GetPicture(CSymbolSlot symbol) const
{
    if (symbol.nImage < 0 || symbol.nImage >= GetCount(symbol.nCategory))
        return QImage();
    ++m_nUses;
    const auto found = std::find_if(m_kept.begin(), m_kept.end(),
                                    [symbol](const Kept& kept) {
                                        return kept.symbol.nCategory == symbol.nCategory &&
                                               kept.symbol.nImage == symbol.nImage;
                                    });
    if (found != m_kept.end())
    {
        found->lastUse = m_nUses;
        return found->picture;
    }
    QImage picture = DecodeSymbolPicture(
        m_files[static_cast<std::size_t>(symbol.nCategory)][static_cast<std::size_t>(symbol.nImage)]);
    // A file changed or gone since the start keeps its place, without a picture.
    if (picture.isNull())
    {
        picture = QImage(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    if (m_kept.size() >= kKept)
    {
        // The one used longest ago makes room.
        const auto oldest = std::min_element(
            m_kept.begin(), m_kept.end(), [](const Kept& a, const Kept& b) { return a.lastUse < b.lastUse; });
        *oldest = Kept{symbol, picture, m_nUses};
    }
    else
        m_kept.push_back(Kept{symbol, picture, m_nUses});
    return picture;
}

void CSymbolPictureCache::Draw(QPainter& painter, CSymbolSlot symbol, QPoint topLeft) const
{
    const QImage picture = GetPicture(symbol);
    if (!picture.isNull())
        painter.drawImage(topLeft, picture);
}
