#include "users/SchoolLock.h"

#include "users/DialogUnits.h"
#include "users/UserWidgets.h"

#include "platform/gui/Text.h"

#include <QDialog>
#include <QLabel>

namespace users
{

namespace
{

constexpr int kLineHeight = 12; // dialog units
constexpr int kMargin = 7;

} // namespace

bool IsLockedBySchool(platform::SchoolSetting setting)
{
    return platform::LoadSchoolSettings().IsLocked(setting);
}

QLabel* ShowLockedBySchool(QDialog* dialog, const CDialogUnits& du, std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls)
        control->setEnabled(false);
    // The dialog's height in units, from its fixed size.
    int heightUnits = 0;
    while (du.Y(heightUnits) < dialog->height())
        ++heightUnits;
    int widthUnits = 0;
    while (du.X(widthUnits) < dialog->width())
        ++widthUnits;
    QLabel* line = AddText(dialog, du, platform::FromCp1252(platform::kLockedBySchoolText), kMargin,
                           heightUnits, widthUnits - 2 * kMargin, kLineHeight - 2);
    line->setObjectName(QStringLiteral("lockedBySchool"));
    dialog->setFixedSize(dialog->width(), du.Y(heightUnits + kLineHeight));
    return line;
}

} // namespace users
