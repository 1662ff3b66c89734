#include "widgets/WordFont.h"

#include "platform/gui/Fonts.h"

#include <QFontMetrics>

#include <algorithm>

namespace
{

// The tallest letters and the deepest descenders of the languages' words,
// which are kept in lower case.
const QString kInkSample = QStringLiteral(u"bdfhkl\u00e5\u00e4\u00f6\u00e9\u00fc\u00eegjpqy");

} // namespace

QRect WordInk(const QFont& font)
{
    return QFontMetrics(font).tightBoundingRect(kInkSample);
}

QFont WordFont(int inkHeight)
{
    QFont font(platform::KidsFamily());
    font.setStyleHint(QFont::Decorative);
    int pixels = std::max(1, inkHeight);
    font.setPixelSize(pixels);
    if (const int ink = WordInk(font).height(); ink > 0)
    {
        pixels = std::max(1, inkHeight * pixels / ink);
        font.setPixelSize(pixels);
    }
    while (pixels > 1 && WordInk(font).height() > inkHeight)
        font.setPixelSize(--pixels);
    return font;
}
