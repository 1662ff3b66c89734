#pragma once
// The photo an own symbol is made from, with the square that becomes the
// symbol: the adult drags the square where it should be, or moves it with
// the arrow keys, and makes it larger or smaller with + and - (or the wheel).
// The photo is dimmed outside the square.

#include <QImage>
#include <QRect>
#include <QWidget>

namespace users
{

class CSymbolCrop : public QWidget
{
    Q_OBJECT

  public:
    explicit CSymbolCrop(QWidget* parent);

    // A new photo, with the largest square in its middle.
    void SetPhoto(const QImage& photo);
    // The square, in the photo's pixels; empty without a photo.
    QRect Square() const { return m_square; }

  signals:
    void SquareChanged(const QRect& square);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Where the photo is drawn, and how many widget pixels a photo pixel takes.
    void Layout();
    // Puts the square at `square`, kept inside the photo and at least the
    // smallest size, and tells.
    void MoveSquare(QRect square);
    // Grows (positive) or shrinks the square by `steps` tenths, about its centre.
    void Resize(int steps);
    QRect ShownSquare() const;

    QImage m_photo;
    QRect m_square;     // in the photo's pixels
    QRect m_shown;      // where the photo is drawn
    double m_scale = 1; // widget pixels per photo pixel
    bool m_bDragging = false;
    QPointF m_dragFrom; // the press, in photo pixels
    QRect m_squareAtPress;
};

} // namespace users
