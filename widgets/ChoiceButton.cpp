#include "widgets/ChoiceButton.h"

#include "platform/gui/Fonts.h"
#include "widgets/Colours.h"
#include "widgets/PictureListBox.h"

#include <QKeyEvent>
#include <QPainter>

namespace
{

// A faded button lets the screen's blue through.
constexpr qreal kDisabledOpacity = 0.35;

} // namespace

CChoiceButton::CChoiceButton(QWidget* parent) : QAbstractButton(parent), m_nameFont(platform::KidsFamily())
{
    m_nameFont.setStyleHint(QFont::Decorative);
    m_nameFont.setPixelSize(kNameHeight - 4);
    setFocusPolicy(Qt::StrongFocus);
}

void CChoiceButton::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void CChoiceButton::SetName(const QString& name)
{
    setText(name);
    setToolTip(name);
    update();
}

void CChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    const bool named = !text().isEmpty();
    const QRect whole = rect();
    QRect pictureArea = whole.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    if (named)
        pictureArea.setBottom(pictureArea.bottom() - kNameHeight);
    if (isChecked() || isDown())
        painter.fillRect(whole, CPictureListBox::kSelectedFill);
    if (!m_picture.isNull())
    {
        // As large as fits, keeping its shape, centred.
        QRect target(QPoint(0, 0), m_picture.size().scaled(pictureArea.size(), Qt::KeepAspectRatio));
        target.moveCenter(pictureArea.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }
    if (named)
    {
        painter.setFont(m_nameFont);
        painter.setPen(isChecked() ? kFrameBlue : QColor(Qt::white));
        const QRect nameArea(whole.left(), pictureArea.bottom() + 1, whole.width(),
                             kNameHeight + kFrameWidth);
        painter.drawText(nameArea, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
    if (isChecked())
    {
        painter.setPen(QPen(kFrameBlue, kFrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(whole).adjusted(kFrameWidth / 2.0, kFrameWidth / 2.0, -kFrameWidth / 2.0,
                                                -kFrameWidth / 2.0));
    }
}

void CChoiceButton::keyPressEvent(QKeyEvent* event)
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
