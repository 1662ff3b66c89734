#pragma once
// The picture on the button that reads a letter aloud again: a loudspeaker
// with sound waves, drawn by the program itself so that it scales to any size.

#include <QImage>
#include <QSize>

QImage SpeakerPicture(QSize size);
