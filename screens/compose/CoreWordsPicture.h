#pragma once
// The picture on the core words' button: a speech bubble holding four small
// picture cards, drawn by the program so that it scales to any size.

#include <QImage>
#include <QSize>

QImage CoreWordsPicture(QSize size);
