// Which parent gets a copy of a child's mail: a file beside the user list,
// one line per profile by id, read back as written; no copies for a profile
// the file does not name, and none for a missing or damaged file.

#include "platform/settings/ParentCopyAddresses.h"
#include "platform/FileIo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Addresses = std::map<std::uint32_t, std::string>;
Q_DECLARE_METATYPE(Addresses)

class ParentCopyAddressesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QByteArray FileText(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

  private slots:
    void theFileIsBesideTheUserList()
    {
        QCOMPARE(platform::ParentCopiesPath("/srv/vimlo/"), std::string("/srv/vimlo/parent-copies.conf"));
    }

    void readingTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Addresses>("addresses");
        QTest::newRow("two children") << QByteArray("2=mor@example.no\n17=far@example.no\n")
                                      << Addresses{{2, "mor@example.no"}, {17, "far@example.no"}};
        QTest::newRow("spaces and CR LF")
            << QByteArray("  5 = mor@example.no \r\n") << Addresses{{5, "mor@example.no"}};
        QTest::newRow("empty address is off") << QByteArray("5=\n") << Addresses{};
        QTest::newRow("the last line for a profile counts")
            << QByteArray("3=a@b.no\n4=c@d.no\n3=\n") << Addresses{{4, "c@d.no"}};
        QTest::newRow("Windows-1252 as it is")
            << QByteArray("3=m\xf8r@example.no\n") << Addresses{{3, "m\xf8r@example.no"}};
        QTest::newRow("an equals sign in the address")
            << QByteArray("3=a=b@c.no\n") << Addresses{{3, "a=b@c.no"}};
        QTest::newRow("id 0 is nobody") << QByteArray("0=a@b.no\n") << Addresses{};
        QTest::newRow("not a number") << QByteArray("anna=a@b.no\n-3=a@b.no\n") << Addresses{};
        QTest::newRow("beyond the largest id") << QByteArray("4294967296=a@b.no\n") << Addresses{};
        QTest::newRow("binary junk beside a good line")
            << QByteArray("\0\xff=on\n6=a@b.no\n7=x\0y\n", 21) << Addresses{{6, "a@b.no"}};
    }

    void readingTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(Addresses, addresses);
        QCOMPARE(platform::ParseParentCopies(text.toStdString()), addresses);
    }

    void savedForOneProfileKeepingTheOthers()
    {
        const std::string path = platform::ParentCopiesPath(m_dir.path().toStdString() + "/");
        QCOMPARE(platform::ParentCopyAddress(path, 2), std::string()); // missing: off
        platform::SaveParentCopyAddress(path, 12, "far@example.no");
        platform::SaveParentCopyAddress(path, 2, "mor@example.no");
        QCOMPARE(platform::ParentCopyAddress(path, 2), std::string("mor@example.no"));
        QCOMPARE(platform::ParentCopyAddress(path, 12), std::string("far@example.no"));
        QCOMPARE(platform::ParentCopyAddress(path, 3), std::string());
        QCOMPARE(FileText(path), QByteArray("2=mor@example.no\n12=far@example.no\n"));
        platform::SaveParentCopyAddress(path, 12, "");
        QCOMPARE(FileText(path), QByteArray("2=mor@example.no\n"));
        // A line break would make a line of its own: such an address is not kept.
        platform::SaveParentCopyAddress(path, 2, "mor@example.no\n3=inntrenger@example.no");
        QCOMPARE(FileText(path), QByteArray());
        QCOMPARE(platform::LoadParentCopies(path), Addresses{});
    }

    void aFileThatCannotBeWrittenIsAnError()
    {
        QFile blocker(m_dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            platform::FileError,
            platform::SaveParentCopyAddress(
                platform::ParentCopiesPath(m_dir.filePath("blocked/").toStdString()), 2, "mor@example.no"));
    }
};

QTEST_MAIN(ParentCopyAddressesTest)
#include "ParentCopyAddressesTest.moc"
