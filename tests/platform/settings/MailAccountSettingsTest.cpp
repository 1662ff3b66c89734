// The adult's choices per mail account: kept in the user's configuration
// folder, one line per account with a choice, read back as written; other
// accounts' lines survive a save; a file that cannot be read is never
// written over; bad lines and unknown words are passed over.

#include "platform/settings/MailAccountSettings.h"
#include "platform/FileIo.h"

#include "common/TestConfigFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::MailAccountChoice;

// Needed for the choice to be a column in the table of texts, where addColumn and QFETCH find it
// by its metatype.
Q_DECLARE_METATYPE(MailAccountChoice)

class MailAccountSettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir because it is built from that folder's path; the other order would use
    // the folder before it exists.
    const TestConfigFolder m_config{m_dir.filePath("config")};

  private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void theFileIsInTheUsersConfigurationFolder()
    {
        QCOMPARE(QString::fromStdString(platform::MailAccountSettingsPath()),
                 m_dir.filePath("config/vimlo/mail-accounts.conf"));
    }

    // In the expected pairs the first value stands for keep-on-server and the second for
    // move-to-vimlo.
    void readingTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<MailAccountChoice>("choice");

        const QByteArray anna = "anna@pop.example.no";
        QTest::newRow("keep") << QByteArray("anna@pop.example.no=keep-on-server\n") << anna
                              << MailAccountChoice{true, false};
        // The words may come in either order, with blanks round the equals sign and the comma, and
        // the carriage return is not part of the last word.
        QTest::newRow("both, blanks, CR LF")
            << QByteArray(" anna@pop.example.no = move-to-vimlo , keep-on-server \r\n") << anna
            << MailAccountChoice{true, true};
        QTest::newRow("another account's line")
            << QByteArray("bjorn@pop.example.no=keep-on-server\n") << anna << MailAccountChoice{};
        // The later line replaces the earlier one and is not added to it: the empty list after the
        // equals sign takes keep-on-server away again.
        QTest::newRow("the last line counts")
            << QByteArray("anna@pop.example.no=keep-on-server\nanna@pop.example.no=\n") << anna
            << MailAccountChoice{};
        // Words are matched whole, so "keep" does not stand for keep-on-server. The unknown ones
        // do not spoil the known word after them.
        QTest::newRow("unknown words passed over")
            << QByteArray("anna@pop.example.no=keep,delete,move-to-vimlo\n") << anna
            << MailAccountChoice{false, true};
        QTest::newRow("a note") << QByteArray("# anna@pop.example.no=keep-on-server\n") << anna
                                << MailAccountChoice{};
        // The length is given because a zero byte comes first; without it the text would be empty.
        QTest::newRow("binary junk") << QByteArray("\0\xff=keep-on-server\n", 18) << anna
                                     << MailAccountChoice{};
    }

    void readingTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(MailAccountChoice, choice);
        const auto choices = platform::ParseMailAccountChoices(text.toStdString());
        const auto found = choices.find(key.toStdString());
        // An account not in the map has the default choice. A line with no words may thus be kept
        // as an empty entry or left out; the test takes both.
        QCOMPARE(found != choices.end() ? found->second : MailAccountChoice(), choice);
    }

    void keys_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("usable");
        QTest::newRow("login and host") << QByteArray("anna@pop.gmail.com") << true;
        // The login may hold an @ of its own, so a key cannot be refused for having two.
        QTest::newRow("address as login") << QByteArray("anna@gmail.com@pop.gmail.com") << true;
        // A byte above 127 is allowed as it stands; the key need not be valid UTF-8.
        QTest::newRow("Windows-1252 letters") << QByteArray("bj\xf8rn@pop.example.no") << true;
        QTest::newRow("empty") << QByteArray() << false;
        // The equals sign ends the key in the file, so a key that held one would be read back as a
        // shorter key.
        QTest::newRow("equals sign") << QByteArray("a=b@pop.example.no") << false;
        QTest::newRow("blank") << QByteArray("anna b@pop.example.no") << false;
        // A line break would split the entry in two, and the rest would be read as a line of its
        // own.
        QTest::newRow("line break") << QByteArray("anna\n@pop.example.no") << false;
    }

    void keys()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, usable);
        QCOMPARE(platform::IsMailAccountKey(key.toStdString()), usable);
    }

    void savedAndReadBack()
    {
        const std::string path = platform::MailAccountSettingsPath();
        // Holds because Qt Test runs the functions in the order they are declared: the one that
        // leaves an oversized file at this path comes later and must stay there.
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
        QCOMPARE(platform::LoadMailAccountChoice(path, "anna@pop.example.no"), MailAccountChoice());

        platform::SaveMailAccountChoice(path, "anna@pop.example.no", {true, false});
        // The second save has to carry the first account's line over, which is why both are read
        // back only after it.
        platform::SaveMailAccountChoice(path, "bjorn@imap.example.no", {false, true});
        QCOMPARE(platform::LoadMailAccountChoice(path, "anna@pop.example.no"),
                 MailAccountChoice({true, false}));
        QCOMPARE(platform::LoadMailAccountChoice(path, "bjorn@imap.example.no"),
                 MailAccountChoice({false, true}));

        // Turning a choice off drops the account's line; the other stays.
        platform::SaveMailAccountChoice(path, "anna@pop.example.no", {});
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Looks for the account's name, not only its words: a line left with nothing after the
        // equals sign would fail here.
        QVERIFY(!text.contains("anna@"));
        QVERIFY(text.contains("bjorn@imap.example.no=move-to-vimlo\n"));
        file.close();
        // Its folder was made for the user alone, as for the other settings.
        QCOMPARE(QFile::permissions(m_dir.filePath("config/vimlo")) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        // This key has an equals sign, so saving throws instead of writing a line that could not
        // be read back.
        QVERIFY_THROWS_EXCEPTION(platform::FileError,
                                 platform::SaveMailAccountChoice(path, "a=b@x", {true, false}));
        // The refused save must leave the file as it was, so the other account's choice is still
        // there.
        QCOMPARE(platform::LoadMailAccountChoice(path, "bjorn@imap.example.no"),
                 MailAccountChoice({false, true}));
    }

    // A file too large to be read (or unreadable) is not written over: the
    // other accounts' choices would be lost.
    void unreadableFileIsKept()
    {
        const std::string path = platform::MailAccountSettingsPath();
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 307200 bytes of note signs and no choice at all: the size alone has to make the save
        // give up.
        file.write(QByteArray(300 * 1024, '#'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(platform::FileError,
                                 platform::SaveMailAccountChoice(path, "anna@pop.example.no", {true, false}));
        // A save that took the file for empty would have put one short line in its place, and the
        // size would show it.
        QCOMPARE(QFileInfo(file).size(), qint64(300 * 1024));
        // Loading the same file does not throw but gives the default choice. Only saving must
        // fail, since it would replace what it could not read.
        QCOMPARE(platform::LoadMailAccountChoice(path, "anna@pop.example.no"), MailAccountChoice());
    }
};

QTEST_GUILESS_MAIN(MailAccountSettingsTest)
#include "MailAccountSettingsTest.moc"
