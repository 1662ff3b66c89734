#pragma once
// A picture that tells without words that a letter waits and goes later.

#include <QColor>

class QPainter;
class QRect;

// A round clock face filling `place`: white with a blue rim, two hands.
void PaintWaitingClock(QPainter& painter, const QRect& place);
