// The family's data is readable by its owner alone: the start-up narrowing
// of folders and files made by earlier versions, which never follows a link
// out of the folder, and the modes every save and every new store file get,
// whatever the old file's mode or the process's file-creation mask.

#include "platform/PrivateFiles.h"
#include "model/Mailbox.h"
#include "model/Session.h"
#include "platform/FileIo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string Path(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The permission bits of `path` itself (a link is not followed); -1 when it is not there.
int ModeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool MakeFile(const QString& path, int mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

bool MakeFolder(const QString& path, int mode)
{
    return QDir().mkpath(path) &&
           ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// The file-creation mask a shell with "umask 000" gives: every mode the
// program asks for shows unnarrowed.
class OpenUmask
{
  public:
    OpenUmask() : m_old(::umask(0)) {}
    ~OpenUmask() { ::umask(m_old); }
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;

  private:
    mode_t m_old;
};

} // namespace

class PrivateFilesTest : public QObject
{
    Q_OBJECT

  private:
    // A data folder as an earlier version left it, beside the program's own
    // files, with links to a file and a folder outside it.
    static bool MakeOldFolder(const QString& top)
    {
        const QString data = top + QString::fromUtf8("/data \u00e6\u00f8\u00e5");
        return MakeFolder(data, 0755) && MakeFile(data + "/emails.vimlo", 0644) &&
               MakeFile(data + "/emails.vimlo.mime", 0644) && MakeFile(data + "/emails.vimlo.uidl", 0664) &&
               MakeFile(data + "/userlist.vimlo.damaged-2", 0666) && MakeFile(data + "/vimlo", 0755) &&
               MakeFolder(data + "/Languages", 0755) && MakeFile(data + "/Languages/norsk.language", 0644) &&
               MakeFolder(data + "/Pictures", 0755) && MakeFolder(data + "/Pictures/klasse", 0775) &&
               MakeFile(data + "/Pictures/ola.bmp", 0644) &&
               MakeFile(data + "/Pictures/klasse/kari.bmp", 0644) && MakeFolder(top + "/ute", 0755) &&
               MakeFile(top + "/ute/hemmelig.vimlo", 0644) &&
               QFile::link(top + "/ute/hemmelig.vimlo", data + "/lenke.vimlo") &&
               QFile::link(top + "/ute", data + "/Pictures/ute");
    }

  private slots:
    void narrowsWhatTheFamilyKeeps_data()
    {
        QTest::addColumn<platform::PrivateScope>("scope");
        QTest::addColumn<QStringList>("modes"); // "path octal-mode", relative to the top folder
        const QStringList outside = {"ute 755", "ute/hemmelig.vimlo 644"};
        QTest::newRow("a data folder of its own")
            << platform::PrivateScope::WholeFolder
            << (QStringList{"data \u00e6\u00f8\u00e5 700", "data \u00e6\u00f8\u00e5/emails.vimlo 600",
                            "data \u00e6\u00f8\u00e5/emails.vimlo.mime 600",
                            "data \u00e6\u00f8\u00e5/emails.vimlo.uidl 600",
                            "data \u00e6\u00f8\u00e5/userlist.vimlo.damaged-2 600",
                            "data \u00e6\u00f8\u00e5/vimlo 600", "data \u00e6\u00f8\u00e5/Languages 700",
                            "data \u00e6\u00f8\u00e5/Languages/norsk.language 600",
                            "data \u00e6\u00f8\u00e5/Pictures 700",
                            "data \u00e6\u00f8\u00e5/Pictures/ola.bmp 600",
                            "data \u00e6\u00f8\u00e5/Pictures/klasse 700",
                            "data \u00e6\u00f8\u00e5/Pictures/klasse/kari.bmp 600"}
                << outside);
        QTest::newRow("a program folder that keeps the data")
            << platform::PrivateScope::DataFilesOnly
            << (QStringList{"data \u00e6\u00f8\u00e5 755", "data \u00e6\u00f8\u00e5/emails.vimlo 600",
                            "data \u00e6\u00f8\u00e5/emails.vimlo.mime 600",
                            "data \u00e6\u00f8\u00e5/emails.vimlo.uidl 600",
                            "data \u00e6\u00f8\u00e5/userlist.vimlo.damaged-2 600",
                            "data \u00e6\u00f8\u00e5/vimlo 755", "data \u00e6\u00f8\u00e5/Languages 755",
                            "data \u00e6\u00f8\u00e5/Languages/norsk.language 644",
                            "data \u00e6\u00f8\u00e5/Pictures 700",
                            "data \u00e6\u00f8\u00e5/Pictures/ola.bmp 600",
                            "data \u00e6\u00f8\u00e5/Pictures/klasse 700",
                            "data \u00e6\u00f8\u00e5/Pictures/klasse/kari.bmp 600"}
                << outside);
    }
    void narrowsWhatTheFamilyKeeps()
    {
        QFETCH(platform::PrivateScope, scope);
        QFETCH(QStringList, modes);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QVERIFY(MakeOldFolder(top.path()));
        const platform::PrivacyResult result = platform::MakeFolderPrivate(
            Path(top.filePath(QString::fromUtf8("data \u00e6\u00f8\u00e5/"))), scope);
        QCOMPARE(result.failed, 0);
        QVERIFY(result.changed > 0);
        for (const QString& row : modes)
        {
            const qsizetype space = row.lastIndexOf(' ');
            const QString path = top.filePath(row.left(space));
            QCOMPARE(QString::number(ModeOf(path), 8) + " " + row.left(space),
                     row.mid(space + 1) + " " + row.left(space));
        }
        // Done once, there is nothing left to narrow.
        QCOMPARE(platform::MakeFolderPrivate(Path(top.filePath(QString::fromUtf8("data \u00e6\u00f8\u00e5"))),
                                             scope)
                     .changed,
                 0);
    }

    // A shared disk that keeps no modes: every refusal is counted, the first
    // is named, and the walk goes on without throwing.
    void aDiskWithoutModesIsOnlyTold()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QVERIFY(MakeOldFolder(top.path()));
        platform::FailModeChanges(true);
        const platform::PrivacyResult result =
            platform::MakeFolderPrivate(Path(top.filePath(QString::fromUtf8("data \u00e6\u00f8\u00e5"))),
                                        platform::PrivateScope::WholeFolder);
        platform::FailModeChanges(false);
        QCOMPARE(result.changed, 0);
        QCOMPARE(result.failed, 12);
        QVERIFY2(QString::fromStdString(result.error).contains(QString::fromUtf8("data \u00e6\u00f8\u00e5")),
                 result.error.c_str());
        QCOMPARE(ModeOf(top.filePath("data \u00e6\u00f8\u00e5/emails.vimlo")), 0644);
        // A folder that is not there is nothing to narrow.
        const platform::PrivacyResult missing =
            platform::MakeFolderPrivate(Path(top.filePath("borte")), platform::PrivateScope::WholeFolder);
        QCOMPARE(missing.changed + missing.failed, 0);
    }

    // A save replaces a file readable by all with one readable by its owner,
    // and a store made from nothing is its owner's from the first byte, even
    // under a file-creation mask that narrows nothing.
    void savesAndNewStoresAreTheOwnersAlone()
    {
        const OpenUmask open;
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString mailbox = top.filePath("emails.vimlo");
        QVERIFY(MakeFile(mailbox, 0644));
        QVERIFY(MakeFile(mailbox + CMailbox::kMimeSuffix, 0666));
        CSession session;
        CMailbox emails(session);
        emails.SetFileName(Path(mailbox));
        auto email = std::make_unique<CEmail>();
        email->SetMimeHeaders("Content-Type: text/plain\r\n");
        emails.Add(std::move(email));
        emails.Save();
        QCOMPARE(ModeOf(mailbox), 0600);
        QCOMPARE(ModeOf(mailbox + CMailbox::kMimeSuffix), 0600);

        const QString fresh = top.filePath("userlist.vimlo");
        {
            const platform::FileReader reader(Path(fresh));
            QCOMPARE(reader.Size(), std::uint64_t{0});
        }
        QCOMPARE(ModeOf(fresh), 0600);

        // A mode asked for is given as asked.
        platform::AtomicFileWriter shared(Path(top.filePath("delt.txt")));
        shared.SetMode(0640);
        shared.Write("x", 1);
        shared.Commit();
        QCOMPARE(ModeOf(top.filePath("delt.txt")), 0640);
    }
};

QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "PrivateFilesTest.moc"
