#include "widgets/PageArrowPicture.h"

#include "widgets/Colours.h"

#include <QPainter>
#include <QPainterPath>

namespace
{

// An arrow pointing down with its tip at `tipY`, on the 100 x 100 grid.
QPainterPath DownArrow(qreal tipY)
{
    QPainterPath arrow;
    arrow.moveTo(50, tipY);
    arrow.lineTo(22, tipY - 26);
    arrow.lineTo(78, tipY - 26);
    arrow.closeSubpath();
    return arrow;
}

} // namespace

QImage PageArrowPicture(PageArrow arrow, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 100 x 100 grid pointing down, scaled to the picture and
    // turned over for the ways up, or a quarter round for the sideways ones.
    painter.scale(size.width() / 100.0, size.height() / 100.0);
    if (arrow == PageArrow::Up || arrow == PageArrow::Top)
    {
        painter.translate(0, 100);
        painter.scale(1, -1);
    }
    else if (arrow == PageArrow::Left || arrow == PageArrow::Right)
    {
        painter.translate(50, 50);
        painter.rotate(arrow == PageArrow::Right ? -90 : 90);
        painter.translate(-50, -50);
    }
    painter.setPen(QPen(kFrameBlue, 4));
    painter.setBrush(kScreenBlue);
    painter.drawEllipse(QRectF(4, 4, 92, 92));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (arrow != PageArrow::Top && arrow != PageArrow::Bottom)
    {
        painter.drawRect(QRectF(40, 22, 20, 30));
        painter.drawPath(DownArrow(78));
    }
    else
    {
        painter.drawPath(DownArrow(52));
        painter.drawPath(DownArrow(70));
        painter.drawRect(QRectF(22, 72, 56, 8));
    }
    return picture;
}
