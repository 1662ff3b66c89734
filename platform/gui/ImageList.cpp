#include "platform/gui/ImageList.h"

#include <QPainter>

#include <sys/mman.h>

namespace platform
{

CImageList::CImageList(QSize imageSize) : m_size(imageSize) {}

namespace
{

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kBlockBytes = 2 * kHugePage;

// A block aligned to huge pages, which the system is asked to back with them.
uchar* MapBlock()
{
    void* raw =
        ::mmap(nullptr, kBlockBytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<uchar*>(raw);
    auto* aligned = reinterpret_cast<uchar*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) &
                                             ~(kHugePage - 1));
    if (aligned > start)
        ::munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t tail =
        static_cast<std::size_t>((start + kBlockBytes + kHugePage) - (aligned + kBlockBytes));
    if (tail > 0)
        ::munmap(aligned + kBlockBytes, tail);
    ::madvise(aligned, kBlockBytes, MADV_HUGEPAGE);
    return aligned;
}

} // namespace

void CImageList::BlockDeleter::operator()(uchar* block) const
{
    ::munmap(block, size);
}

uchar* CImageList::NextPlace()
{
    const std::size_t imageBytes = std::size_t(m_size.width()) * std::size_t(m_size.height()) * 4;
    if (imageBytes == 0 || imageBytes > kBlockBytes)
        return nullptr;
    if (m_blocks.empty() || m_nUsedInBlock == m_nPerBlock)
    {
        uchar* block = MapBlock();
        if (block == nullptr)
            return nullptr;
        m_blocks.emplace_back(block, BlockDeleter{kBlockBytes});
        m_nPerBlock = kBlockBytes / imageBytes;
        m_nUsedInBlock = 0;
    }
    return m_blocks.back().get() + (m_nUsedInBlock++) * imageBytes;
}

namespace
{

// `picture` at `size`, scaled to fit keeping its proportions and centred on `background`.
QImage Fitted(const QImage& picture, QSize size, QRgb background)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.size() == size)
        return image;
    QImage fitted(size, QImage::Format_ARGB32);
    fitted.fill(background);
    if (image.isNull())
        return fitted;
    // Scaled without blending, so that no pixel comes near the mask colour by
    // being mixed with it.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPainter painter(&fitted);
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return fitted;
}

// The drawn form of `picture` (already of `out`'s size) in `out`: the mask
// colour transparent, every other pixel opaque (which premultiplied is the same bytes).
void MaskInto(QImage picture, QImage& out, QRgb maskColour)
{
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture.convertTo(QImage::Format_RGB32);
    const QRgb mask = maskColour & RGB_MASK;
    for (int y = 0; y < out.height(); ++y)
    {
        const auto* in = reinterpret_cast<const QRgb*>(std::as_const(picture).scanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (in[x] & RGB_MASK) == mask ? 0 : (in[x] | 0xFF000000u);
    }
}

} // namespace

QImage MaskedPicture(QImage picture, QSize size, QRgb maskColour)
{
    if (picture.size() != size)
        picture = Fitted(picture, size, maskColour);
    QImage masked(size, QImage::Format_ARGB32_Premultiplied);
    if (!masked.isNull())
        MaskInto(std::move(picture), masked, maskColour);
    return masked;
}

int CImageList::AddMasked(QImage picture, QRgb maskColour)
{
    if (picture.size() != m_size)
        picture = Fitted(picture, m_size, maskColour);
    uchar* place = NextPlace();
    QImage image = place != nullptr ? QImage(place, m_size.width(), m_size.height(), m_size.width() * 4,
                                             QImage::Format_ARGB32_Premultiplied)
                                    : QImage(m_size, QImage::Format_ARGB32_Premultiplied);
    MaskInto(std::move(picture), image, maskColour);
    m_images.push_back(std::move(image));
    return GetImageCount() - 1;
}

bool CImageList::Replace(int index, const QImage& picture)
{
    if (index < 0 || index >= GetImageCount())
        return false;
    m_images[static_cast<std::size_t>(index)] =
        Fitted(picture, m_size, qRgb(0, 0, 0)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

void CImageList::SetImageCount(int count)
{
    QImage blank(m_size, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    m_images.resize(static_cast<std::size_t>(std::max(count, 0)), blank);
}

QPixmap CImageList::GetImage(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return QPixmap();
    return QPixmap::fromImage(m_images[static_cast<std::size_t>(index)]);
}

QImage CImageList::GetPicture(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return QImage();
    return m_images[static_cast<std::size_t>(index)];
}

void CImageList::Draw(QPainter& painter, int index, QPoint topLeft) const
{
    if (index >= 0 && index < GetImageCount())
        painter.drawImage(topLeft, m_images[static_cast<std::size_t>(index)]);
}

} // namespace platform
