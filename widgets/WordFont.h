#pragma once
// The face of the words under the symbol pictures: "Kids", sized by the ink
// of its letters rather than by its line, which this face makes far taller
// than the letters (room for stacked accents), so that the words are as large
// as the room under a picture allows.

#include <QFont>
#include <QRect>

// "Kids" whose lower-case letters (the words are kept in lower case),
// accents and descenders included, stand within `inkHeight` pixels.
QFont WordFont(int inkHeight);

// The part of a line of `font` that its letters can cover, relative to the
// baseline (its top is negative).
QRect WordInk(const QFont& font);
