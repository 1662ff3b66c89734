#include "app/FirstStart.h"

#include "app/DataImport.h"
#include "platform/FileIo.h"
#include "platform/gui/Text.h"
#include "platform/settings/SettingsFile.h"
#include "users/ImportOfferDlg.h"

#include <QFileInfo>

#include <cstdio>

namespace app
{

namespace
{

// The list of files under a heading, one a line.
QString Listed(const QString& heading, const QStringList& files)
{
    return files.isEmpty() ? QString()
                           : QStringLiteral("\n\n") + heading + QStringLiteral("\n") + files.join('\n');
}

} // namespace

bool ShouldOfferImport(const platform::ProgramFolders& folders, bool importNamed)
{
    if (!folders.separate || importNamed)
        return false;
    const QString data = platform::FromFilePath(folders.data);
    return !QFileInfo::exists(data + QLatin1String(kImportOfferFile)) && DataFolderIsEmpty(data);
}

QString ImportSummaryText(const ImportSummary& summary, const QString& from)
{
    QString text = summary.users == 1
                       ? QStringLiteral("1 bruker er hentet fra «%1».").arg(from)
                       : QStringLiteral("%1 brukere er hentet fra «%2».").arg(summary.users).arg(from);
    text += Listed(QStringLiteral("Disse bildene fantes ikke og ble ikke hentet:"), summary.picturesMissing);
    text += Listed(QStringLiteral("Disse bildene ligger utenfor mappen og brukes der de er:"),
                   summary.picturesOutside);
    text += Listed(QStringLiteral("Disse filene er lenker eller ikke vanlige filer og ble ikke hentet:"),
                   summary.linksLeftOut);
    return text;
}

void OfferImport(const platform::ProgramFolders& folders, const std::function<bool()>& ending,
                 QWidget* parent)
{
    const QString data = platform::FromFilePath(folders.data);
    users::CImportOfferDlg offer(
        parent,
        [&data](const QString& folder)
        {
            try
            {
                const ImportSummary summary = ImportProgramFolder(folder, data);
                return users::CImportOfferDlg::Outcome{true, ImportSummaryText(summary, folder)};
            }
            catch (const std::exception& error)
            {
                return users::CImportOfferDlg::Outcome{false, platform::FromCp1252(error.what())};
            }
        });
    offer.exec();
    if (ending())
        return;
    try
    {
        platform::WriteSettingsFile(folders.data + kImportOfferFile,
                                    offer.Imported() ? "import=done\n" : "import=declined\n");
    }
    catch (const platform::FileError& error)
    {
        // The run goes on; the offer comes again at the next start with no stores.
        std::fprintf(stderr, "vimlo: %s\n", error.what());
    }
}

} // namespace app
