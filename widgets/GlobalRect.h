#pragma once
// A widget's rectangle in screen coordinates, for drags that cross widgets.

#include <QRect>
#include <QWidget>

inline QRect GlobalRect(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}
