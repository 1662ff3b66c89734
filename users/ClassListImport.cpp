#include "users/ClassListImport.h"

#include "model/ClassRoster.h"
#include "model/Stores.h"
#include "platform/gui/Text.h"
#include "users/PictureImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace users
{

namespace
{

bool SameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly) &&
           first.size() == second.size() && first.readAll() == second.readAll();
}

// A bitmap beside the class list would be lost with the list's folder (a
// memory stick, a file to delete): the profile uses a copy among the data's
// pictures. The same picture imported again finds its copy.
QString KeptWithTheData(const CStores& stores, const QString& picture)
{
    const QString data = QFileInfo(platform::FromFilePath(stores.session.GetFolder())).absoluteFilePath();
    if (picture.startsWith(data + QLatin1Char('/')))
        return picture;
    const QString folder = CPictureImport::PicturesFolder(stores);
    if (!QDir().mkpath(folder))
        return picture;
    const QFileInfo original(picture);
    QString copy = folder + original.fileName();
    for (int n = 2; QFileInfo::exists(copy); ++n)
    {
        if (SameBytes(copy, picture))
            return copy;
        copy = folder + original.completeBaseName() + QStringLiteral("-%1.").arg(n) + original.suffix();
    }
    return QFile::copy(picture, copy) ? copy : picture;
}

} // namespace

std::string ClassRosterPath(const CStores& stores)
{
    return CClassRoster::PathBeside(stores.users.GetFileName());
}

ClassListImportResult ImportClassListFile(CStores& stores, const QString& csvFile, bool friendsInClass)
{
    ClassListImportResult result;
    QFile file(csvFile);
    if (!file.open(QIODevice::ReadOnly))
    {
        result.failure =
            QStringLiteral("Klasselisten «%1» kan ikke leses: %2").arg(csvFile, file.errorString());
        return result;
    }
    return ImportClassListFile(stores, csvFile, friendsInClass, file.readAll());
}

ClassListImportResult ImportClassListFile(CStores& stores, const QString& csvFile, bool friendsInClass,
                                          const QByteArray& bytes)
{
    ClassListImportResult result;
    CPictureImport pictures(stores);
    ClassImportOptions options;
    options.listFolder = platform::ToFilePath(QFileInfo(csvFile).absolutePath());
    options.friendsInClass = friendsInClass;
    options.takePicture = [&stores, &pictures](const std::string& picture)
    {
        QString error;
        const QString usable = pictures.Import(platform::FromFilePath(picture), error);
        return CPictureImport::StoredPath(stores,
                                          usable.isEmpty() ? usable : KeptWithTheData(stores, usable));
    };
    CClassRoster roster = CClassRoster::Load(ClassRosterPath(stores));
    result.report = ImportClassList(bytes.toStdString(), stores.users, stores.languages, roster, options);
    if (result.report.Refused())
        return result;
    try
    {
        if (result.report.usersChanged)
            stores.users.Save();
        if (result.report.rosterChanged)
            roster.Save(ClassRosterPath(stores));
    }
    catch (const std::exception& error)
    {
        result.failure =
            QStringLiteral("Endringene kunne ikke lagres:\n%1").arg(platform::FromCp1252(error.what()));
        return result;
    }
    // The copies the profiles now use stay.
    for (int i = 0; i < stores.users.GetCount(); ++i)
        pictures.Keep(CPictureImport::FileOf(stores, stores.users.GetAt(i)->GetPath()));
    return result;
}

} // namespace users
