#include "widgets/PictureButton.h"

#include "platform/gui/ResourceBitmap.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVector>
#include <qdrawutil.h>

#include <algorithm>

namespace
{

QImage LoadPicture(int id)
{
    if (id <= 0)
        return {};
    QImage image = platform::LoadResourceBitmap(id);
    // One opaque format for everything, so that the masked drawing below can combine
    // picture, mask and background bit by bit.
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

// Qt takes an empty mask to mean "no mask". A mask wholly outside the button hides
// all of it, which is what an all-white mask asks for.
const QRegion& NothingVisible()
{
    static const QRegion outside(-1, -1, 1, 1);
    return outside;
}

} // namespace

CPictureButton::CPictureButton(QWidget* parent) : QAbstractButton(parent)
{
    m_crText = palette().color(QPalette::ButtonText);
    // Hover is set by pointer movement, so moves must arrive without a button held.
    setMouseTracking(true);
}

void CPictureButton::SetImages(int normal, int pressed, int hover, int disabled, int mask, int drawMode,
                               bool border, int focusMargin)
{
    m_imgNormal = LoadPicture(normal);
    m_imgPressed = LoadPicture(pressed);
    m_imgHover = LoadPicture(hover);
    m_imgDisabled = LoadPicture(disabled > 0 ? disabled : normal);
    m_imgMask = QImage();

    m_nDrawMode = drawMode >= kDrawTile ? kDrawTile : std::max(drawMode, 0);
    m_bBorder = border;
    m_nFocusMargin = std::max(focusMargin, 0);

    // A shape from an earlier call must not outlive its mask: the button would keep
    // the old outline while drawing as a plain rectangle.
    if (m_bHasRegion)
    {
        clearMask();
        m_hRegion = QRegion();
        m_bHasRegion = false;
    }
    if (mask > 0)
    {
        m_imgMask = LoadPicture(mask);
        // A mask picture that cannot be loaded leaves the button as it is, rectangular
        // and unresized.
        if (!m_imgMask.isNull())
        {
            m_hRegion = RegionFromMask(m_imgMask, qRgb(255, 255, 255));
            m_bHasRegion = true;
            setMask(m_hRegion.isEmpty() ? NothingVisible() : m_hRegion);
            if (m_nDrawMode == kDrawTopLeft)
                resize(m_imgMask.size());
        }
    }
    update();
}

void CPictureButton::SetTooltip(const QString& text)
{
    setToolTip(text);
}

QRegion CPictureButton::RegionFromMask(const QImage& mask, QRgb transparent)
{
    QVector<QRect> runs;
    runs.reserve(40);
    const QRgb clear = transparent & RGB_MASK;
    // Rows top to bottom and runs left to right: the order the region wants its rectangles in.
    for (int y = 0; y < mask.height(); ++y)
    {
        int x = 0;
        while (x < mask.width())
        {
            while (x < mask.width() && (mask.pixel(x, y) & RGB_MASK) == clear)
                ++x;
            const int first = x;
            while (x < mask.width() && (mask.pixel(x, y) & RGB_MASK) != clear)
                ++x;
            // A run ends at the first transparent pixel or at the end of its row.
            if (x > first)
                runs.append(QRect(first, y, x - first, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), static_cast<int>(runs.size()));
    return region;
}

const QImage& CPictureButton::Image(Look look) const
{
    static const QImage none;
    switch (look)
    {
    case Look::Normal:
        return m_imgNormal;
    case Look::Pressed:
        return m_imgPressed;
    case Look::Hover:
        return m_imgHover;
    case Look::Disabled:
        return m_imgDisabled;
    case Look::Plain:
        break;
    }
    return none;
}

CPictureButton::Look CPictureButton::CurrentLook() const
{
    if (!isEnabled())
        return m_imgDisabled.isNull() ? Look::Plain : Look::Disabled;
    if (isDown())
        return m_imgPressed.isNull() ? Look::Plain : Look::Pressed;
    if (m_imgNormal.isNull())
        return Look::Plain;
    if (m_bHover && !m_imgHover.isNull())
        return Look::Hover;
    return Look::Normal;
}

QSize CPictureButton::sizeHint() const
{
    if (!m_imgNormal.isNull())
        return m_imgNormal.size();
    return QSize(40, 20);
}

void CPictureButton::paintEvent(QPaintEvent*)
{
    // Nothing is erased first: what the picture does not cover keeps the background
    // beneath the button, as the masked drawing relies on.
    QPainter painter(this);
    QRect rect = this->rect();
    const Look look = CurrentLook();
    const QPoint caption = CaptionPosition();

    if (look == Look::Plain)
        painter.fillRect(rect, palette().color(QPalette::Button));
    else
        DrawImage(painter, Image(look), rect);

    if (!isEnabled())
    {
        if (m_bBorder)
            qDrawWinButton(&painter, rect, palette(), false);
        DrawCaption(painter, rect, palette().color(QPalette::Light), caption + QPoint(1, 1));
        DrawCaption(painter, rect, palette().color(QPalette::Disabled, QPalette::Text), caption);
        return;
    }
    if (m_bBorder)
        qDrawWinButton(&painter, rect, palette(), isDown());
    if (hasFocus() && m_nFocusMargin > 0)
    {
        rect.adjust(m_nFocusMargin, m_nFocusMargin, -m_nFocusMargin, -m_nFocusMargin);
        painter.save();
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    DrawCaption(painter, rect, m_crText, caption);
}

void CPictureButton::DrawImage(QPainter& painter, const QImage& image, const QRect& rect) const
{
    if (image.isNull())
        return;
    if (m_nDrawMode == kDrawTile)
    {
        painter.drawTiledPixmap(rect, QPixmap::fromImage(image));
        return;
    }
    const QRect source =
        m_nDrawMode == kDrawTopLeft ? QRect(QPoint(0, 0), image.size().boundedTo(rect.size())) : image.rect();
    const QRect target = m_nDrawMode == kDrawTopLeft ? QRect(rect.topLeft(), source.size()) : rect;
    if (m_imgMask.isNull())
    {
        painter.drawImage(target, image, source);
        return;
    }
    // background ^ image, & mask, ^ image: white mask pixels give the background back
    // and black ones the picture. The painter works on the window's back buffer, so the
    // result reaches the screen in one step.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(target, image, source);
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(target, m_imgMask, source);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(target, image, source);
    painter.restore();
}

QPoint CPictureButton::CaptionPosition() const
{
    // Most buttons are pictures alone: their paint needs no font at all.
    if (text().isEmpty())
        return {};
    const QFontMetrics metrics(QApplication::font());
    const int length = static_cast<int>(text().size());
    return QPoint((width() - length * metrics.averageCharWidth()) / 2, (height() - metrics.height()) / 2);
}

void CPictureButton::DrawCaption(QPainter& painter, const QRect& clip, const QColor& colour, QPoint at) const
{
    if (text().isEmpty())
        return;
    painter.save();
    painter.setClipRect(clip);
    painter.setFont(QApplication::font());
    painter.setPen(colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(at + QPoint(0, QFontMetrics(QApplication::font()).ascent()), text());
    painter.restore();
}

void CPictureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        m_bHover = false;
        m_bPressed = true;
    }
    QAbstractButton::mousePressEvent(event);
}

void CPictureButton::mouseMoveEvent(QMouseEvent* event)
{
    // While held, the base class pushes the button when the pointer is on it and
    // lets it go when the pointer is off it.
    if (!m_bPressed && !m_bHover)
    {
        m_bHover = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CPictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bPressed = false;
    // Clicks only when released with the pointer on the button.
    QAbstractButton::mouseReleaseEvent(event);
}

void CPictureButton::leaveEvent(QEvent* event)
{
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CPictureButton::focusOutEvent(QFocusEvent* event)
{
    m_bPressed = false;
    QAbstractButton::focusOutEvent(event);
}

// Enter presses the button as Space does (a held key presses it once).
void CPictureButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        if (!event->isAutoRepeat() && isEnabled())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CPictureButton::changeEvent(QEvent* event)
{
    // A button disabled under the pointer must not come back in its hover look after
    // the pointer has gone elsewhere.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
    {
        m_bHover = false;
        m_bPressed = false;
    }
    QAbstractButton::changeEvent(event);
}

bool CPictureButton::hitButton(const QPoint& pos) const
{
    if (m_bHasRegion)
        return m_hRegion.contains(pos);
    return rect().contains(pos);
}
