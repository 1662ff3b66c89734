#pragma once
// What every screen paints under its controls: the blue background and a
// four-pixel dark blue frame just outside its list.

#include <QWidget>

void PaintScreenBackground(QWidget& screen, const QWidget* framedList);
