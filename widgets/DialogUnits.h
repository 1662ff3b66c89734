#pragma once
// The screens are laid out in dialog units of an 8-point dialog font:
// one horizontal unit is 1.5 pixels, one vertical unit 1.625 pixels.

#include <QRect>
#include <cmath>

inline int DialogX(int units)
{
    return static_cast<int>(std::lround(units * 1.5));
}

inline int DialogY(int units)
{
    return static_cast<int>(std::lround(units * 1.625));
}

inline QRect DialogRect(int x, int y, int width, int height)
{
    return QRect(DialogX(x), DialogY(y), DialogX(width), DialogY(height));
}
