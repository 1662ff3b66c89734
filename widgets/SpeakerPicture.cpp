/*
 * Draws a yellow rounded tile with a blue loudspeaker and two sound waves into a new image,
 * stretched if the size is not square.
 */
#include "widgets/SpeakerPicture.h"

#include "widgets/Colours.h"

#include <QPainter>
#include <QPainterPath>

QImage SpeakerPicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the rounded corners stay unpainted.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 100 x 100 grid, scaled to the picture.
    painter.scale(size.width() / 100.0, size.height() / 100.0);
    painter.setPen(QPen(kFrameBlue, 4));
    painter.setBrush(QColor(255, 220, 60));
    painter.drawRoundedRect(QRectF(4, 4, 92, 92), 16, 16);
    QPainterPath speaker;
    speaker.moveTo(18, 38);
    speaker.lineTo(34, 38);
    speaker.lineTo(54, 20);
    speaker.lineTo(54, 80);
    speaker.lineTo(34, 62);
    speaker.lineTo(18, 62);
    speaker.closeSubpath();
    painter.setBrush(kFrameBlue);
    painter.drawPath(speaker);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kFrameBlue, 6, Qt::SolidLine, Qt::RoundCap));
    // Angles count sixteenths of a degree from three o'clock, so each arc runs from -50 to +50
    // degrees; around (60, 50) they reach x = 72 and 84.
    for (const int radius : {12, 24})
        painter.drawArc(QRectF(54 - radius, 50 - radius, 2 * radius, 2 * radius).translated(6, 0), -50 * 16,
                        100 * 16);
    return picture;
}
