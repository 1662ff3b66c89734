#include "users/SymbolCrop.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace users
{

namespace
{

// The smallest square, in photo pixels: a symbol is 100 pixels wide.
constexpr int kSmallestSide = 20;
// A key moves the square by this part of its side, Shift by a pixel.
constexpr int kKeyStepsPerSide = 10;
const QColor kDimmed(0, 0, 0, 140);
const QColor kFrame(255, 220, 60);
constexpr int kFrameWidth = 3;

} // namespace

CSymbolCrop::CSymbolCrop(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeAllCursor);
    setAccessibleName(QStringLiteral("Utsnitt av bildet"));
}

void CSymbolCrop::SetPhoto(const QImage& photo)
{
    m_photo = photo;
    m_bDragging = false;
    Layout();
    if (m_photo.isNull())
    {
        m_square = QRect();
        emit SquareChanged(m_square);
        update();
        return;
    }
    const int side = std::min(m_photo.width(), m_photo.height());
    MoveSquare(QRect((m_photo.width() - side) / 2, (m_photo.height() - side) / 2, side, side));
}

void CSymbolCrop::Layout()
{
    if (m_photo.isNull() || width() <= 0 || height() <= 0)
    {
        m_shown = QRect();
        m_scale = 1;
        return;
    }
    const QSize fitted = m_photo.size().scaled(size(), Qt::KeepAspectRatio);
    m_shown = QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    m_scale = static_cast<double>(fitted.width()) / m_photo.width();
}

void CSymbolCrop::resizeEvent(QResizeEvent*)
{
    Layout();
}

void CSymbolCrop::MoveSquare(QRect square)
{
    if (m_photo.isNull())
        return;
    const int largest = std::min(m_photo.width(), m_photo.height());
    const int side = std::clamp(square.width(), std::min(kSmallestSide, largest), largest);
    square.setSize(QSize(side, side));
    square.moveLeft(std::clamp(square.left(), 0, m_photo.width() - side));
    square.moveTop(std::clamp(square.top(), 0, m_photo.height() - side));
    if (square == m_square)
        return;
    m_square = square;
    update();
    emit SquareChanged(m_square);
}

void CSymbolCrop::Resize(int steps)
{
    if (m_square.isEmpty())
        return;
    const int change = std::max(2, m_square.width() / kKeyStepsPerSide) * steps;
    const QPoint centre = m_square.center();
    QRect square(0, 0, m_square.width() + change, m_square.width() + change);
    square.moveCenter(centre);
    MoveSquare(square);
}

QRect CSymbolCrop::ShownSquare() const
{
    return QRect(m_shown.left() + static_cast<int>(std::lround(m_square.left() * m_scale)),
                 m_shown.top() + static_cast<int>(std::lround(m_square.top() * m_scale)),
                 static_cast<int>(std::lround(m_square.width() * m_scale)),
                 static_cast<int>(std::lround(m_square.height() * m_scale)));
}

void CSymbolCrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_photo.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_shown, m_photo);
    const QRect square = ShownSquare();
    QRegion outside(m_shown);
    outside -= QRegion(square);
    for (const QRect& part : outside)
        painter.fillRect(part, kDimmed);
    painter.setPen(QPen(kFrame, kFrameWidth));
    painter.drawRect(square.adjusted(1, 1, -2, -2));
    if (hasFocus())
    {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DashLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CSymbolCrop::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_square.isEmpty())
    {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_bDragging = true;
    m_dragFrom = event->position() / m_scale;
    m_squareAtPress = m_square;
}

void CSymbolCrop::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    const QPointF moved = event->position() / m_scale - m_dragFrom;
    MoveSquare(m_squareAtPress.translated(static_cast<int>(std::lround(moved.x())),
                                          static_cast<int>(std::lround(moved.y()))));
}

void CSymbolCrop::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bDragging)
    {
        mouseMoveEvent(event);
        m_bDragging = false;
    }
}

void CSymbolCrop::keyPressEvent(QKeyEvent* event)
{
    if (m_square.isEmpty())
    {
        QWidget::keyPressEvent(event);
        return;
    }
    const int step =
        event->modifiers().testFlag(Qt::ShiftModifier) ? 1 : std::max(1, m_square.width() / kKeyStepsPerSide);
    switch (event->key())
    {
    case Qt::Key_Left:
        MoveSquare(m_square.translated(-step, 0));
        break;
    case Qt::Key_Right:
        MoveSquare(m_square.translated(step, 0));
        break;
    case Qt::Key_Up:
        MoveSquare(m_square.translated(0, -step));
        break;
    case Qt::Key_Down:
        MoveSquare(m_square.translated(0, step));
        break;
    case Qt::Key_Plus:
        Resize(1);
        break;
    case Qt::Key_Minus:
        Resize(-1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CSymbolCrop::wheelEvent(QWheelEvent* event)
{
    const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        Resize(notches);
    event->accept();
}

} // namespace users
