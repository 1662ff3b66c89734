#include "widgets/NoticeMark.h"

#include <QPainter>

CNoticeMark::CNoticeMark(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CNoticeMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double edge = std::max(1.0, width() / 8.0);
    painter.setPen(QPen(Qt::white, edge));
    painter.setBrush(kNoticeOrange);
    painter.drawEllipse(QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2));
}
