// Which children see the words under the pictures: a file beside the user
// list, one line per profile by id, read back as written; off for every
// profile the file does not name, and for a missing or damaged file.

#include "platform/settings/WordsUnderPictures.h"
#include "platform/FileIo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Ids = std::set<std::uint32_t>;
Q_DECLARE_METATYPE(Ids)

class WordsUnderPicturesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

  private slots:
    void theFileIsBesideTheUserList()
    {
        QCOMPARE(platform::WordsUnderPicturesPath("/srv/vimlo/"),
                 std::string("/srv/vimlo/words-under-pictures.conf"));
    }

    void readingTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Ids>("on");
        QTest::newRow("two on") << QByteArray("2=on\n17=on\n") << Ids{2, 17};
        QTest::newRow("off") << QByteArray("2=off\n") << Ids{};
        QTest::newRow("spaces and CR LF") << QByteArray("  5 = on \r\n") << Ids{5};
        QTest::newRow("empty") << QByteArray() << Ids{};
        QTest::newRow("the last line for a profile counts") << QByteArray("3=on\n4=on\n3=off\n") << Ids{4};
        QTest::newRow("a value it does not take") << QByteArray("3=yes\n") << Ids{};
        QTest::newRow("id 0 is nobody") << QByteArray("0=on\n") << Ids{};
        QTest::newRow("not a number") << QByteArray("anna=on\n-3=on\n3a=on\n") << Ids{};
        QTest::newRow("the largest id") << QByteArray("4294967295=on\n") << Ids{4294967295u};
        QTest::newRow("beyond the largest id") << QByteArray("4294967296=on\n99999999999=on\n") << Ids{};
        QTest::newRow("binary junk beside a good line") << QByteArray("\0\xff=on\n6=on", 10) << Ids{6};
    }

    void readingTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(Ids, on);
        QCOMPARE(platform::ParseWordsUnderPictures(text.toStdString()), on);
    }

    void savedForOneProfileKeepingTheOthers()
    {
        const std::string path = platform::WordsUnderPicturesPath(m_dir.path().toStdString() + "/");
        QVERIFY(!platform::HasWordsUnderPictures(path, 2)); // missing: off
        platform::SaveWordsUnderPictures(path, 12, true);
        platform::SaveWordsUnderPictures(path, 2, true);
        QVERIFY(platform::HasWordsUnderPictures(path, 2));
        QVERIFY(platform::HasWordsUnderPictures(path, 12));
        QVERIFY(!platform::HasWordsUnderPictures(path, 3));
        platform::SaveWordsUnderPictures(path, 12, false);
        QCOMPARE(platform::LoadWordsUnderPictures(path), Ids{2});
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("2=on\n"));
    }

    void aFileThatCannotBeWrittenIsAnError()
    {
        QFile blocker(m_dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            platform::FileError,
            platform::SaveWordsUnderPictures(
                platform::WordsUnderPicturesPath(m_dir.filePath("blocked/").toStdString()), 2, true));
    }
};

QTEST_MAIN(WordsUnderPicturesTest)
#include "WordsUnderPicturesTest.moc"
