#include "users/DialogUnits.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace users
{

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = metrics.horizontalAdvance(alphabet) / static_cast<qreal>(alphabet.size());
    m_baseY = std::ceil(metrics.height());
}

int CDialogUnits::X(int units) const
{
    return static_cast<int>(std::lround(units * m_baseX / 4.0));
}

int CDialogUnits::Y(int units) const
{
    return static_cast<int>(std::lround(units * m_baseY / 8.0));
}

QRect CDialogUnits::Rect(int x, int y, int width, int height) const
{
    return QRect(X(x), Y(y), X(width), Y(height));
}

void Place(QWidget* widget, const CDialogUnits& units, int x, int y, int width, int height)
{
    widget->setGeometry(units.Rect(x, y, width, height));
}

} // namespace users
