#pragma once
// What every screen paints under its controls: the blue background and a
// four-pixel dark blue frame just outside each of its lists.

#include <QWidget>
#include <initializer_list>

void PaintScreenBackground(QWidget& screen, std::initializer_list<const QWidget*> framedLists);
inline void PaintScreenBackground(QWidget& screen, const QWidget* framedList)
{
    PaintScreenBackground(screen, {framedList});
}
