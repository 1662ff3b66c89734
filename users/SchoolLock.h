#pragma once
// A setting the school has locked (platform/settings/SchoolSettings.h): its
// controls are greyed out and a line under the dialog says who set it.

#include "platform/settings/SchoolSettings.h"

#include <initializer_list>

class QDialog;
class QLabel;
class QWidget;

namespace users
{

class CDialogUnits;

// Whether the school has locked the setting (read afresh: a dialog is opened
// seldom and the file is small).
bool IsLockedBySchool(platform::SchoolSetting setting);

// Greys out `controls` and adds the school's line (named "lockedBySchool")
// under what `dialog` shows, making the fixed-size dialog that much taller.
QLabel* ShowLockedBySchool(QDialog* dialog, const CDialogUnits& du, std::initializer_list<QWidget*> controls);

} // namespace users
