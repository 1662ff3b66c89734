#pragma once
// "vimlo --data DIR --import-class FILE.csv [--friends-in-class]": brings a
// class list into a data folder without a display, for a teacher at a
// terminal or a school's set-up script, and prints what was done.

#include "platform/ProgramFolders.h"

#include <QString>
#include <QStringList>

namespace app
{

struct ClassImportCommandResult
{
    QStringList lines; // to print, one per line
    int exitCode = 0;  // 0 imported (or nothing to change), 1 refused or failed
};

ClassImportCommandResult RunClassImportCommand(const platform::ProgramFolders& folders,
                                               const QString& csvFile, bool friendsInClass);

} // namespace app
