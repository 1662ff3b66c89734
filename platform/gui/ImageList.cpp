#include "platform/gui/ImageList.h"

#include <QPainter>

namespace platform
{

CImageList::CImageList(QSize imageSize) : m_size(imageSize) {}

QImage CImageList::Fitted(const QImage& picture, QRgb background) const
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.size() == m_size)
        return image;
    QImage fitted(m_size, QImage::Format_ARGB32);
    fitted.fill(background);
    if (image.isNull())
        return fitted;
    // Scaled without blending, so that no pixel comes near the mask colour by
    // being mixed with it.
    const QImage scaled = image.scaled(m_size, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPainter painter(&fitted);
    painter.drawImage((m_size.width() - scaled.width()) / 2, (m_size.height() - scaled.height()) / 2, scaled);
    return fitted;
}

int CImageList::AddMasked(const QImage& picture, QRgb maskColour)
{
    QImage image = Fitted(picture, maskColour);
    const QRgb mask = maskColour & RGB_MASK;
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            if ((line[x] & RGB_MASK) == mask)
                line[x] = 0;
        }
    }
    m_images.push_back(QPixmap::fromImage(std::move(image)));
    return GetImageCount() - 1;
}

bool CImageList::Replace(int index, const QImage& picture)
{
    if (index < 0 || index >= GetImageCount())
        return false;
    m_images[static_cast<std::size_t>(index)] = QPixmap::fromImage(Fitted(picture, qRgb(0, 0, 0)));
    return true;
}

void CImageList::SetImageCount(int count)
{
    QPixmap blank(m_size);
    blank.fill(Qt::transparent);
    m_images.resize(static_cast<std::size_t>(std::max(count, 0)), blank);
}

QPixmap CImageList::GetImage(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return QPixmap();
    return m_images[static_cast<std::size_t>(index)];
}

void CImageList::Draw(QPainter& painter, int index, QPoint topLeft) const
{
    if (index >= 0 && index < GetImageCount())
        painter.drawPixmap(topLeft, m_images[static_cast<std::size_t>(index)]);
}

} // namespace platform
