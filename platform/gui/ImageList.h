#pragma once
// A list of pictures of one size, drawn with one colour left out: the symbol
// pictures are drawn on black, and black is where the background shows.

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <vector>

class QPainter;

namespace platform
{

class CImageList
{
  public:
    explicit CImageList(QSize imageSize);

    // Adds a picture whose pixels of `maskColour` are transparent and returns
    // its index. A picture of another size is scaled to fit, keeping its
    // proportions, and centred on the mask colour.
    int AddMasked(const QImage& picture, QRgb maskColour);
    // Puts a picture in place of picture `index`, drawn whole (no mask).
    // False when there is no such picture.
    bool Replace(int index, const QImage& picture);
    // Grows or shrinks the list to `count` pictures; new ones are blank.
    void SetImageCount(int count);

    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    QSize GetImageSize() const { return m_size; }
    // The picture as it is drawn (a null pixmap outside the list).
    QPixmap GetImage(int index) const;
    // Draws picture `index` with its top-left corner at `topLeft`; nothing
    // outside the list.
    void Draw(QPainter& painter, int index, QPoint topLeft) const;

  private:
    QImage Fitted(const QImage& picture, QRgb background) const;

    QSize m_size;
    std::vector<QPixmap> m_images;
};

} // namespace platform
