#pragma once
// A list of pictures of one size, drawn with one colour left out: the symbol
// pictures are drawn on black, and black is where the background shows.

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <memory>
#include <vector>

class QPainter;

namespace platform
{

// A picture as an image list of `size` draws it (see AddMasked): scaled to
// fit and centred, the pixels of `maskColour` transparent, every other opaque.
QImage MaskedPicture(QImage picture, QSize size, QRgb maskColour);

class CImageList
{
  public:
    explicit CImageList(QSize imageSize);

    // Adds a picture whose pixels of `maskColour` are transparent and returns
    // its index. A picture of another size is scaled to fit, keeping its
    // proportions, and centred on the mask colour.
    int AddMasked(QImage picture, QRgb maskColour);
    // Puts a picture in place of picture `index`, drawn whole (no mask).
    // False when there is no such picture.
    bool Replace(int index, const QImage& picture);
    // Grows or shrinks the list to `count` pictures; new ones are blank.
    void SetImageCount(int count);

    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // The picture as it is drawn (a null pixmap outside the list).
    QPixmap GetImage(int index) const;
    // The same as an image, which unlike a pixmap may be used on any thread
    // (a null image outside the list).
    QImage GetPicture(int index) const;
    // Draws picture `index` with its top-left corner at `topLeft`; nothing
    // outside the list.
    void Draw(QPainter& painter, int index, QPoint topLeft) const;

  private:
    // Where the next masked picture is kept (null when no block can be had).
    uchar* NextPlace();

    // Masked pictures live in blocks of memory taken in large (huge-page)
    // pieces: a thousand symbols are 40 MB, and page by page the system's
    // cost of handing them out was as large as decoding them.
    struct BlockDeleter
    {
        std::size_t size;
        void operator()(uchar* block) const;
    };

    QSize m_size;
    std::vector<QImage> m_images; // ready to draw: premultiplied, with the mask as alpha
    std::vector<std::unique_ptr<uchar, BlockDeleter>> m_blocks;
    std::size_t m_nUsedInBlock = 0;
    std::size_t m_nPerBlock = 0;
};

} // namespace platform
