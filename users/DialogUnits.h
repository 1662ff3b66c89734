#pragma once
// The dialogs are laid out in dialog units of the desktop's dialog font: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height, so the layout grows with the font.

#include <QFont>
#include <QRect>

class QWidget;

namespace users
{

class CDialogUnits
{
  public:
    explicit CDialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

  private:
    double m_baseX;
    double m_baseY;
};

// Places `widget` at a rectangle given in dialog units.
void Place(QWidget* widget, const CDialogUnits& units, int x, int y, int width, int height);

} // namespace users
