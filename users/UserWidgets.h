#pragma once
// The controls of the user administration's dialogs, placed in dialog units.

#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace users
{

class CDialogUnits;

// A dialog icon from the program's resources, 20 x 20 units.
QLabel* AddIcon(QWidget* parent, const CDialogUnits& du, int iconId, int x, int y);
// A bitmap from the program's resources, stretched to the rectangle.
QLabel* AddBitmap(QWidget* parent, const CDialogUnits& du, int bitmapId, int x, int y, int width, int height);
// Static text that wraps within its rectangle.
QLabel* AddText(QWidget* parent, const CDialogUnits& du, const QString& text, int x, int y, int width,
                int height);
// A label for `buddy` (the control that takes the focus), on the buddy's line.
QLabel* AddLabel(QWidget* parent, const CDialogUnits& du, const QString& text, QWidget* buddy, int x, int y,
                 int width, int height);
QLineEdit* AddEdit(QWidget* parent, const CDialogUnits& du, const QString& name, int x, int y, int width,
                   int height);
QPushButton* AddButton(QWidget* parent, const CDialogUnits& du, const QString& name, const QString& text,
                       int x, int y, int width, int height);
QListWidget* AddList(QWidget* parent, const CDialogUnits& du, const QString& name, int x, int y, int width,
                     int height);
// An etched horizontal line.
QFrame* AddLine(QWidget* parent, const CDialogUnits& du, int x, int y, int width);

} // namespace users
