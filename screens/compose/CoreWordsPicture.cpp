#include "screens/compose/CoreWordsPicture.h"

#include "widgets/Colours.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

QImage CoreWordsPicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 100 x 100 grid, scaled to the picture.
    painter.scale(size.width() / 100.0, size.height() / 100.0);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(6, 6, 88, 70), 18, 18);
    QPainterPath tail;
    tail.moveTo(24, 70);
    tail.lineTo(16, 94);
    tail.lineTo(46, 72);
    tail.closeSubpath();
    painter.setPen(QPen(kFrameBlue, 4));
    painter.setBrush(Qt::white);
    painter.drawPath(bubble.united(tail));
    // Four cards in the colours of a child's first words.
    const std::array<QColor, 4> cards = {QColor(230, 70, 60), QColor(250, 190, 40), QColor(70, 170, 80),
                                         QColor(60, 130, 220)};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i)
    {
        painter.setBrush(cards[static_cast<std::size_t>(i)]);
        painter.drawRoundedRect(QRectF(19 + (i % 2) * 33, 15 + (i / 2) * 28, 28, 23), 4, 4);
    }
    return picture;
}
