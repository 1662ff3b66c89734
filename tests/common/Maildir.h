#pragma once
// The real Dovecot's mailboxes as the tests touch them: a message written
// straight into a Maildir (owned as the server wants, through tmp/ into new/),
// and the messages a folder holds, with how many are flagged seen.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Message number `n` of a test, its file named with `tag` so that tests
// running at once never meet.
inline bool DeliverToMaildir(const QString& maildir, const QByteArray& message, const QString& tag, int n)
{
    struct stat owner
    {
    };
    if (::stat(QFile::encodeName(maildir).constData(), &owner) != 0)
        return false;
    const QString name = QStringLiteral("%1.vimlo%2%3.%4").arg(1700000001 + n).arg(tag).arg(getpid()).arg(n);
    const QString temporary = maildir + "/tmp/" + name;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size())
        return false;
    file.close();
    return ::chown(QFile::encodeName(temporary).constData(), owner.st_uid, owner.st_gid) == 0 &&
           QFile::rename(temporary, maildir + "/new/" + name);
}

// The message files of a Maildir folder; `seen`, when given, gets how many
// carry the \Seen flag.
inline int MaildirCount(const QString& folder, int* seen = nullptr)
{
    int count = 0;
    if (seen != nullptr)
        *seen = 0;
    for (const char* sub : {"/new", "/cur"})
        for (const QString& name : QDir(folder + sub).entryList(QDir::Files))
        {
            ++count;
            if (seen != nullptr && name.section(":2,", 1).contains('S'))
                ++*seen;
        }
    return count;
}
