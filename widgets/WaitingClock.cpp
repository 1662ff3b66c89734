#include "widgets/WaitingClock.h"

#include "widgets/Colours.h"

#include <QPainter>

namespace
{

// Parts of the clock, relative to its radius.
constexpr double kRimShare = 0.12;
constexpr double kHourHandShare = 0.45;
constexpr double kMinuteHandShare = 0.72;

} // namespace

void PaintWaitingClock(QPainter& painter, const QRect& place)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(place).center();
    const double radius = std::min(place.width(), place.height()) / 2.0;
    const double rim = radius * kRimShare;
    painter.setPen(QPen(kFrameBlue, rim));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, radius - rim / 2, radius - rim / 2);
    // Ten past ten: the hands of a clock in a picture book.
    painter.setPen(QPen(kFrameBlue, rim, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(-0.87, -0.5) * radius * kHourHandShare);
    painter.drawLine(centre, centre + QPointF(0.87, -0.5) * radius * kMinuteHandShare);
    painter.setBrush(kFrameBlue);
    painter.drawEllipse(centre, rim, rim);
    painter.restore();
}
