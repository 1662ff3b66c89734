// The adult's PIN on disk: only a salted hash, readable by its owner alone,
// replaced whole, and a file that cannot be read still locks.

#include "platform/settings/AdultPin.h"
#include "platform/FileIo.h"

#include "common/TestConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using platform::CAdultPin;

namespace
{

// A file that cannot be opened gives the same empty array as an empty one, so a caller must check
// the content, as the test for the hash does with its prefix.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held and creates it if need be, but not its folders: those must exist
// first. A short write counts as failure.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. A failed stat
// gives -1, which equals no mode, so a missing file cannot pass a comparison.
int Mode(const QString& path)
{
    // The word struct is needed because stat is also the name of a function.
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Tests set, try and remove a PIN through CAdultPin, and look past it at the file itself for the
// bytes and permissions. They build their object on the same path, and init clears that path, so
// none depends on what another left.
class AdultPinTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString PinFile() const { return m_dir.filePath("config/vimlo/adult-pin"); }
    CAdultPin Pin() const { return CAdultPin(QFile::encodeName(PinFile()).toStdString()); }

  private slots:
    // Qt Test calls this before each test function and again before each data row, so a PIN set
    // for one row is gone in the next.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.filePath("config")).removeRecursively();
    }

    void aPinIsFourToEightDigits_data()
    {
        QTest::addColumn<QByteArray>("pin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("three digits") << QByteArray("123") << false;
        // Zeros in front count as digits: a PIN is text, not a number.
        QTest::newRow("four digits") << QByteArray("0000") << true;
        QTest::newRow("eight digits") << QByteArray("98765432") << true;
        QTest::newRow("nine digits") << QByteArray("123456789") << false;
        QTest::newRow("a letter") << QByteArray("12a4") << false;
        QTest::newRow("a space") << QByteArray(" 1234") << false;
        // The literal is split because \034 in one piece would be read as a single octal
        // character. The length 5 counts the zero byte.
        QTest::newRow("a zero byte") << QByteArray("12\0"
                                                   "34",
                                                   5)
                                     << false;
        // Four Arabic-Indic digits take eight bytes in UTF-8, so a byte count alone would let them
        // through; only 0 to 9 may pass.
        QTest::newRow("other digits") << QString::fromUtf8("١٢٣٤").toUtf8() << false;
    }

    void aPinIsFourToEightDigits()
    {
        QFETCH(QByteArray, pin);
        QFETCH(bool, valid);
        // The view is given its size, so a zero byte inside reaches the check. Built from the
        // pointer alone it would end at "12".
        QCOMPARE(platform::IsValidPin(std::string_view(pin.constData(), std::size_t(pin.size()))), valid);
    }

    void theFileHoldsASaltedHashForItsOwnerAlone()
    {
        const CAdultPin pin = Pin();
        QVERIFY(!pin.IsSet());
        QVERIFY(!pin.Matches("20241231"));
        pin.Set("20241231"); // the folders are made
        QVERIFY(pin.IsSet());
        const QByteArray first = ReadAll(PinFile());
        // Exactly one line, with its line break at the end. An unreadable file comes back empty
        // and fails on the prefix.
        QVERIFY2(first.startsWith("$argon2id$") && first.endsWith("\n") && first.count('\n') == 1,
                 first.constData());
        // Eight given digits in a row are most unlikely to turn up in a hash by chance, so finding
        // them would mean that the PIN itself was stored.
        QVERIFY(!first.contains("20241231"));
        QCOMPARE(Mode(PinFile()), 0600);
        QCOMPARE(Mode(m_dir.filePath("config/vimlo")), 0700);
        // The same PIN again: a fresh salt, another hash, the same answers.
        pin.Set("20241231");
        // Equal bytes here would mean that the salt was used again.
        QVERIFY(ReadAll(PinFile()) != first);
        QVERIFY(pin.Matches("20241231"));
        // Nothing of a save is left beside the file.
        QCOMPARE(QDir(m_dir.filePath("config/vimlo")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"adult-pin"});
    }

    // The near misses include one digit more and one digit less, so neither a shared beginning nor
    // a cut-off PIN may be enough.
    void onlyThePinThatWasSetMatches_data()
    {
        QTest::addColumn<QString>("tried");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the PIN") << "4711" << true;
        QTest::newRow("another") << "4712" << false;
        QTest::newRow("with a digit more") << "47110" << false;
        QTest::newRow("cut short") << "471" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyThePinThatWasSetMatches()
    {
        QFETCH(QString, tried);
        QFETCH(bool, matches);
        const CAdultPin pin = Pin();
        pin.Set("4711");
        QCOMPARE(pin.Matches(tried.toStdString()), matches);
    }

    // A file someone made readable to others, or a PIN changed: the new
    // version is still for the owner alone, and only the new PIN matches.
    void changingThePinReplacesItForTheOwnerAlone()
    {
        const CAdultPin pin = Pin();
        pin.Set("1111");
        QVERIFY(QFile::setPermissions(PinFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        // Proves that the file really was open to others (0600 plus 0004) before the change;
        // otherwise the 0600 found afterwards would show nothing.
        QCOMPARE(Mode(PinFile()), 0604);
        pin.Set("22222222");
        QCOMPARE(Mode(PinFile()), 0600);
        QVERIFY(!pin.Matches("1111"));
        QVERIFY(pin.Matches("22222222"));
    }

    void removingLeavesNoPin()
    {
        const CAdultPin pin = Pin();
        // Remove tells whether there was a PIN to take away: false with no file, true once after
        // Set, then false again.
        QVERIFY(!pin.Remove());
        pin.Set("1234");
        QVERIFY(pin.Remove());
        QVERIFY(!QFile::exists(PinFile()));
        QVERIFY(!pin.IsSet());
        QVERIFY(!pin.Matches("1234"));
        QVERIFY(!pin.Remove());
    }

    // A file that is there but holds no hash still locks: no PIN opens it.
    void aDamagedFileLocksAndNothingMatches_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // The digits stand there in the clear and are among those tried below, so a plain
        // comparison of text would wrongly open the lock.
        QTest::newRow("the PIN itself") << QByteArray("1234\n");
        QTest::newRow("not a hash") << QByteArray("$argon2id$v=19$rubbish\n");
        QTest::newRow("far too long") << QByteArray(4096, 'x');
        QTest::newRow("a zero byte") << QByteArray("$argon2id$\0\n", 12);
    }

    void aDamagedFileLocksAndNothingMatches()
    {
        QFETCH(QByteArray, bytes);
        // Write makes no folders, and init has just removed them.
        QVERIFY(QDir().mkpath(m_dir.filePath("config/vimlo")));
        QVERIFY(Write(PinFile(), bytes));
        const CAdultPin pin = Pin();
        // Set means that the file is there, not that its hash can be used. Were it otherwise,
        // damaging the file would take the lock away.
        QVERIFY(pin.IsSet());
        for (const char* tried : {"1234", "0000", "12345678"})
            QVERIFY(!pin.Matches(tried));
        // Removing needs no readable hash, so a damaged file can still be cleared.
        QVERIFY(pin.Remove());
    }

    // Failures are file errors that name the file.
    void failuresNameTheFile()
    {
        // A file where the folder should be.
        QVERIFY(Write(m_dir.filePath("config"), "x"));
        const CAdultPin pin = Pin();
        // Nothing can exist below a plain file, so this counts as no PIN and not as an error; only
        // Set, which must make the folder, throws.
        QVERIFY(!pin.IsSet());
        QVERIFY_THROWS_EXCEPTION(platform::FileError, pin.Set("1234"));
        QVERIFY(QFile::remove(m_dir.filePath("config")));
        // A folder where the file should be cannot be removed as a PIN.
        QVERIFY(QDir().mkpath(PinFile()));
        // Caught by hand because the message is checked too: it has to name the file.
        try
        {
            pin.Remove();
            QFAIL("removing a folder as the PIN did not fail");
        }
        catch (const platform::FileError& error)
        {
            QVERIFY2(QString::fromLatin1(error.what()).contains("adult-pin"), error.what());
        }
        // The failed removal left the folder in place, and whatever stands at that path still
        // locks.
        QVERIFY(pin.IsSet());
    }

    void livesInTheUsersConfigurationFolder()
    {
        // Declared outside the block so that the path can be compared after the other
        // configuration folder is out of use.
        std::string path;
        {
            const TestConfigFolder elsewhere(m_dir.filePath("elsewhere"));
            path = platform::AdultPinPath();
        }
        QCOMPARE(QString::fromStdString(path), m_dir.filePath("elsewhere/vimlo/adult-pin"));
    }
};

QTEST_GUILESS_MAIN(AdultPinTest)
#include "AdultPinTest.moc"
