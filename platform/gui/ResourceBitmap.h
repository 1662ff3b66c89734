#pragma once
// The program's own pictures, by their resource number.

#include <QImage>

namespace platform
{

// The embedded bitmap with that number, or a null image when there is none.
QImage LoadResourceBitmap(int id);

} // namespace platform
