#pragma once
// The pictures on a long list's page buttons: a white arrow on a round blue
// button, one arrow to turn a page (up or down, or sideways for a row) and
// two over a bar to go to the end,
// drawn by the program itself so that they scale to any size.

#include <QImage>
#include <QSize>

enum class PageArrow
{
    Up,     // a page towards the top
    Down,   // a page towards the bottom
    Top,    // to the top of the list
    Bottom, // to the bottom of the list
    Left,   // a page back, in a row
    Right,  // a page on, in a row
};

QImage PageArrowPicture(PageArrow arrow, QSize size);
