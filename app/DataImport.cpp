#include "app/DataImport.h"

#include "mail/ImapMemory.h"
#include "mail/PendingDeletions.h"
#include "model/HeldHeaderFile.h"
#include "model/HeldMail.h"
#include "model/Mailbox.h"
#include "model/PicturePath.h"
#include "model/Session.h"
#include "model/User.h"
#include "model/UserList.h"
#include "platform/FileIo.h"
#include "platform/ProgramLock.h"
#include "platform/Windows1252.h"
#include "platform/gui/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace app
{

namespace
{

QString WithSlash(const QString& folder)
{
    QString absolute = QFileInfo(folder).absoluteFilePath();
    if (!absolute.endsWith(QLatin1Char('/')))
        absolute += QLatin1Char('/');
    return absolute;
}

// A message box text naming a folder or file (the boxes take Windows-1252);
// a folder is named as the adult picked it, without a slash at the end.
std::string Say(const char* text, const QString& path)
{
    std::string said = text;
    const std::string name = platform::Utf8ToCp1252(platform::ToFilePath(QDir::cleanPath(path)));
    const std::size_t at = said.find("%1");
    return at == std::string::npos ? said : said.replace(at, 2, name);
}

// Copies `from` to `to` whole or not at all: a half-copied store must never
// be opened as one.
bool CopyWhole(const QString& from, const QString& to)
{
    const QString part = to + QStringLiteral(".import-part");
    QFile::remove(part);
    // A copy keeps its source's permissions: the family's copy is theirs alone.
    if (!QFile::copy(from, part) ||
        !QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    {
        QFile::remove(part);
        return false;
    }
    QFile::remove(to);
    if (QFile::rename(part, to))
        return true;
    QFile::remove(part);
    return false;
}

// True when the store file at `path` holds a record, or is too short to say
// how many it holds. Every store of records begins with their count.
bool HoldsRecords(const QString& path)
{
    QFile store(path);
    if (!store.open(QIODevice::ReadOnly) || store.size() == 0)
        return false;
    const QByteArray count = store.read(4);
    return count.size() < 4 || count != QByteArray(4, '\0');
}

// True when the configuration at `path` names a default SMTP or POP3 server,
// an adult's choice, or cannot be read.
bool NamesDefaultServers(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.size() == 0)
        return false;
    CSession configuration;
    configuration.SetFileName(platform::ToFilePath(path));
    try
    {
        configuration.Load(OnDamage::LeaveInPlace);
    }
    catch (const std::exception&)
    {
        return true;
    }
    return !configuration.GetSmtpServer().empty() || !configuration.GetPop3Server().empty();
}

// A relative stored path that stays below its folder.
bool StaysBelow(const QString& relative)
{
    return !relative.isEmpty() && !relative.startsWith(QLatin1Char('/')) &&
           !relative.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// True when `name` is a plain file in `folder` itself, not a link to one elsewhere.
bool IsPlainFileIn(const QString& folder, const QString& name)
{
    return platform::IsPlainFileBelow(platform::ToFilePath(folder), platform::ToFilePath(name));
}

} // namespace

QStringList MailboxSideFiles()
{
    const QString mailbox = QStringLiteral("emails.vimlo");
    const QString held = mailbox + QLatin1String(kHeldMailSuffix);
    return {mailbox + QLatin1String(CMailbox::kMimeSuffix), held,
            held + QLatin1String(CMailbox::kMimeSuffix),    held + QLatin1String(kHeldHeadersSuffix),
            mailbox + QLatin1String(kBlockedSendersSuffix), mailbox + QLatin1String(kPendingDeletionsSuffix),
            mailbox + QLatin1String(kImapMemorySuffix)};
}

bool DataFolderIsEmpty(const QString& dataFolder)
{
    // The symbols file is written only, never read: it does not make a folder used.
    const QString folder = WithSlash(dataFolder);
    const QString mailbox = folder + QStringLiteral("emails.vimlo");
    return !HoldsRecords(folder + QStringLiteral("userlist.vimlo")) && !HoldsRecords(mailbox) &&
           !HoldsRecords(mailbox + QLatin1String(kHeldMailSuffix)) &&
           !NamesDefaultServers(folder + QStringLiteral("configuration.vimlo"));
}

ImportSummary ImportProgramFolder(const QString& programFolder, const QString& dataFolder)
{
    const QString from = WithSlash(programFolder);
    const QString to = WithSlash(dataFolder);
    if (!QFileInfo(from + QStringLiteral("userlist.vimlo")).isFile())
        throw CImportError(Say("Beklager, men det er ingen Vimlo-brukere \xe5 hente i \xab%1\xbb: mappen har "
                               "ingen userlist.vimlo.",
                               from));
    if (!IsPlainFileIn(from, QStringLiteral("userlist.vimlo")))
        throw CImportError(
            Say("Beklager, men userlist.vimlo i \xab%1\xbb er ikke en vanlig fil. Bare vanlige "
                "filer i mappen hentes.",
                from));
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        throw CImportError(Say("Beklager, men \xab%1\xbb er allerede datamappen.", from));
    const platform::CProgramLock running(platform::ToFilePath(from), platform::CProgramLock::Missing::Leave);
    if (running.GetState() == platform::CProgramLock::State::HeldByAnother)
        throw CImportError(Say("Beklager, men Vimlo er i gang i \xab%1\xbb. Avslutt den f\xf8r brukerne "
                               "hentes.",
                               from));
    if (!DataFolderIsEmpty(to))
        throw CImportError(Say("Beklager, men \xab%1\xbb har allerede brukere, e-post eller "
                               "e-postservere. Brukere hentes bare inn i en tom datamappe.",
                               to));

    // The pictures the user list names; read where it lies, never set aside there.
    CSession session;
    CUserList users(session);
    users.SetFileName(platform::ToFilePath(from + QStringLiteral("userlist.vimlo")));
    try
    {
        users.Load(OnDamage::LeaveInPlace);
    }
    catch (const std::exception& error)
    {
        throw CImportError(Say("Beklager, men brukerne i \xab%1\xbb kunne ikke leses:\n\n", from) +
                           error.what());
    }

    ImportSummary summary;
    summary.users = users.GetCount();
    const std::string fromPath = platform::ToFilePath(from);
    for (int i = 0; i < users.GetCount(); ++i)
    {
        const std::string stored = users.GetAt(i)->GetPath();
        if (stored.empty())
            continue;
        const QString file = platform::FromFilePath(PictureFile(fromPath, stored));
        const bool inside = file.startsWith(from);
        const QString relative = inside ? file.mid(from.size()) : QString();
        if (inside && (!StaysBelow(relative) || summary.picturesCopied.contains(relative)))
            continue;
        // Told once each, a picture that is not there wherever it was.
        if (!QFileInfo(file).isFile())
        {
            if (!summary.picturesMissing.contains(file))
                summary.picturesMissing << file;
            continue;
        }
        if (!inside)
        {
            if (!summary.picturesOutside.contains(file))
                summary.picturesOutside << file;
            continue;
        }
        // A link would bring another file's contents in as the child's picture.
        if (!IsPlainFileIn(from, relative))
        {
            if (!summary.linksLeftOut.contains(relative))
                summary.linksLeftOut << relative;
            continue;
        }
        const QString target = to + relative;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !CopyWhole(file, target))
            throw CImportError(
                Say("Beklager, men bildet \xab%1\xbb kunne ikke kopieres til datamappen.", file));
        summary.picturesCopied << relative;
    }

    // Then the side files and the stores, all or none: a data folder left
    // without them counts as empty, so the import can be run again.
    const QStringList sideFiles = MailboxSideFiles();
    QStringList files = sideFiles;
    for (const char* name : kStoreFiles)
        files << QLatin1String(name);
    for (const QString& name : files)
    {
        const QString source = from + name;
        const bool linked = QFileInfo(source).isFile() && !IsPlainFileIn(from, name);
        if (linked)
            summary.linksLeftOut << name;
        if (linked || !QFileInfo(source).isFile())
        {
            // An empty data folder's side file belongs to no store.
            if (sideFiles.contains(name))
                QFile::remove(to + name);
            continue;
        }
        if (!CopyWhole(source, to + name))
        {
            // No half import: what was copied so far goes again.
            for (const QString& copied : files)
                QFile::remove(to + copied);
            throw CImportError(Say("Beklager, men \xab%1\xbb kunne ikke kopieres til datamappen.", source));
        }
        ++(sideFiles.contains(name) ? summary.sideFilesCopied : summary.storesCopied);
    }

    return summary;
}

} // namespace app
