#include "app/ClassImportCommand.h"

#include "model/ClassImportText.h"
#include "model/Stores.h"
#include "platform/FileIo.h"
#include "platform/ProgramLock.h"
#include "platform/Windows1252.h"
#include "platform/gui/Text.h"
#include "users/ClassListImport.h"

#include <QDir>

#include <algorithm>

namespace app
{

namespace
{

QString FromStoreText(const std::string& cp1252)
{
    return QString::fromStdString(platform::Cp1252ToUtf8(cp1252));
}

} // namespace

ClassImportCommandResult RunClassImportCommand(const platform::ProgramFolders& folders,
                                               const QString& csvFile, bool friendsInClass)
{
    ClassImportCommandResult result;
    const auto fail = [&result](const QString& line)
    {
        result.lines << line;
        result.exitCode = 1;
        return result;
    };
    if (std::string why; !platform::MakeFolder(folders.data, &why))
        return fail(QStringLiteral("Mappen for Vimlos data kunne ikke lages: %1: %2")
                        .arg(platform::FromFilePath(folders.data), QString::fromStdString(why)));
    // A copy running on the same stores would save over the import.
    const platform::CProgramLock lock(folders.data);
    if (lock.GetState() == platform::CProgramLock::State::HeldByAnother)
        return fail(QStringLiteral("Vimlo kj\u00f8rer allerede med mappen %1. Avslutt den f\u00f8rst.")
                        .arg(platform::FromFilePath(folders.data)));

    // The stores opened by bare name live in the data folder, as in a usual run.
    QDir::setCurrent(platform::FromFilePath(folders.data));
    CStores stores;
    stores.session.SetFolder(folders.data);
    stores.session.SetShippedFolder(folders.shipped);
    try
    {
        stores.users.Load();
        stores.mailbox.Load();
        stores.held.Load();
        stores.session.Load();
        // A lost configuration must not hand out ids already in use.
        stores.session.KeepIdsAbove(std::max(
            {stores.users.GetLargestId(), stores.mailbox.GetLargestId(), stores.held.GetLargestId()}));
    }
    catch (const std::exception& error)
    {
        return fail(QStringLiteral("En fil kunne ikke leses: %1").arg(FromStoreText(error.what())));
    }
    for (const std::string& problem : stores.languages.FindLanguages(folders.shipped + "Languages"))
        result.lines << FromStoreText(problem);
    for (const std::string& problem : stores.languages.LoadWords())
        result.lines << FromStoreText(problem);

    const users::ClassListImportResult import = users::ImportClassListFile(stores, csvFile, friendsInClass);
    if (!import.failure.isEmpty())
        return fail(import.failure);
    for (const std::string& line : ClassImportReportLines(import.report))
        result.lines << QString::fromStdString(line);
    result.exitCode = import.report.Refused() ? 1 : 0;
    return result;
}

} // namespace app
