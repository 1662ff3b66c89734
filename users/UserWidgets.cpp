#include "users/UserWidgets.h"

#include "platform/gui/ResourceBitmap.h"
#include "users/DialogUnits.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace users
{

QLabel* AddIcon(QWidget* parent, const CDialogUnits& du, int iconId, int x, int y)
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(iconId).arg(size));
    auto* label = new QLabel(parent);
    const QRect rect = du.Rect(x, y, 20, 20);
    const int side = std::min({rect.width(), rect.height(), 32});
    label->setPixmap(icon.pixmap(side, side));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(rect);
    return label;
}

QLabel* AddBitmap(QWidget* parent, const CDialogUnits& du, int bitmapId, int x, int y, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("bitmap%1").arg(bitmapId));
    label->setPixmap(QPixmap::fromImage(platform::LoadResourceBitmap(bitmapId)));
    label->setScaledContents(true);
    Place(label, du, x, y, width, height);
    return label;
}

QLabel* AddText(QWidget* parent, const CDialogUnits& du, const QString& text, int x, int y, int width,
                int height)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(label, du, x, y, width, height);
    return label;
}

QLabel* AddLabel(QWidget* parent, const CDialogUnits& du, const QString& text, QWidget* buddy, int x, int y,
                 int width, int height)
{
    QLabel* label = AddText(parent, du, text, x, y, width, height);
    label->setWordWrap(false);
    label->setBuddy(buddy);
    // On the same line as its control, whatever the font's height.
    const bool besideBuddy = buddy != nullptr && label->geometry().top() <= buddy->geometry().bottom() &&
                             label->geometry().bottom() >= buddy->geometry().top();
    if (besideBuddy && buddy->height() > label->height())
    {
        label->setGeometry(label->x(), buddy->y(), label->width(), buddy->height());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const CDialogUnits& du, const QString& name, int x, int y, int width,
                   int height)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    Place(edit, du, x, y, width, height);
    return edit;
}

QPushButton* AddButton(QWidget* parent, const CDialogUnits& du, const QString& name, const QString& text,
                       int x, int y, int width, int height)
{
    // Left auto-default, as a dialog's buttons are: Enter presses the button
    // that has the focus, and the dialog's default button otherwise.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    Place(button, du, x, y, width, height);
    return button;
}

QListWidget* AddList(QWidget* parent, const CDialogUnits& du, const QString& name, int x, int y, int width,
                     int height)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    Place(list, du, x, y, width, height);
    return list;
}

QFrame* AddLine(QWidget* parent, const CDialogUnits& du, int x, int y, int width)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(du.X(x), du.Y(y), du.X(width), 2);
    return line;
}

} // namespace users
