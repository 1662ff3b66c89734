#pragma once

#include <QColor>

// The screens' blue background, and the darker blue of frames, names and headings.
inline const QColor kScreenBlue(73, 121, 180);
inline const QColor kFrameBlue(33, 81, 140);
