#include "app/SharedClassList.h"

#include "model/ClassImportText.h"
#include "model/Stores.h"
#include "platform/FileIo.h"
#include "platform/Windows1252.h"
#include "platform/gui/Text.h"
#include "users/ClassListImport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace app
{

namespace
{

QByteArray ReadMark(const std::string& path)
{
    QFile file(platform::FromFilePath(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

void WriteMark(const std::string& path, const QByteArray& mark)
{
    try
    {
        platform::AtomicFileWriter writer(path);
        const QByteArray line = mark + '\n';
        writer.Write(line.constData(), static_cast<std::size_t>(line.size()));
        writer.Commit();
    }
    catch (const std::exception&)
    {
        // Without the mark the list is only read again at the next start.
    }
}

void TellAdult(CStores& stores, std::uint32_t now, const std::string& utf8)
{
    stores.adultMessages.Add(now, platform::Utf8ToCp1252(utf8));
    try
    {
        stores.adultMessages.Save();
    }
    catch (const std::exception&)
    {
        // The adult's list is kept in memory for this run all the same.
    }
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

std::string SharedListMarkPath(const CStores& stores)
{
    return stores.users.GetFileName() + ".classlist";
}

SharedListResult ReadSharedClassList(CStores& stores, const platform::CSchoolSettings& school,
                                     std::uint32_t now)
{
    SharedListResult result;
    if (school.classList.empty())
        return result;
    const QString path = platform::FromFilePath(school.classList);
    const std::string intro = "Klasselisten " + school.classList + " ";
    const QFileInfo before(path);
    QFile file(path);
    if (!before.isFile() || !file.open(QIODevice::ReadOnly))
    {
        result.outcome = SharedListOutcome::Unreadable;
        TellAdult(stores, now,
                  intro + "kunne ikke leses. Barna er som før; den prøves igjen ved neste start.");
        return result;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // A teacher saving the list while it is read: read it whole at the next start.
    const QFileInfo after(path);
    if (after.size() != before.size() || after.lastModified() != before.lastModified() ||
        bytes.size() != after.size())
    {
        result.outcome = SharedListOutcome::Unreadable;
        TellAdult(stores, now, intro + "ble endret mens den ble lest. Den leses igjen ved neste start.");
        return result;
    }
    const QByteArray mark = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + ' ' +
                            QByteArray(school.friendsInClass ? "friends" : "alone");
    const std::string markPath = SharedListMarkPath(stores);
    if (ReadMark(markPath) == mark)
    {
        result.outcome = SharedListOutcome::Unchanged;
        return result;
    }
    const users::ClassListImportResult import =
        users::ImportClassListFile(stores, path, school.friendsInClass, bytes);
    if (!import.failure.isEmpty())
    {
        // The stores could not be saved: try again at the next start.
        result.outcome = SharedListOutcome::Unreadable;
        TellAdult(stores, now, intro + "ble ikke lest inn: " + import.failure.toStdString());
        return result;
    }
    WriteMark(markPath, mark);
    result.outcome = import.report.Refused() ? SharedListOutcome::Refused : SharedListOutcome::Imported;
    result.usersChanged = import.report.usersChanged;
    if (import.report.Refused() || import.report.usersChanged || import.report.rosterChanged)
    {
        // A shared list stays where it is: the advice to delete a file with
        // passwords would break the next computer's start.
        ClassImportReport shown = import.report;
        shown.passwordsInFile = false;
        std::string text = intro + "fra skolens felles mappe:\n" + Joined(ClassImportReportLines(shown));
        if (import.report.passwordsInFile)
            text +=
                "\nListen har passord i klartekst: la den bare ligge der skolens datamaskiner kan lese den.";
        TellAdult(stores, now, text);
    }
    return result;
}

} // namespace app
