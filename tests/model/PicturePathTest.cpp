// A user's picture path: what is stored for a picture file, and which file a
// stored path stands for when the program folder has its own name or has
// been moved.

#include "model/PicturePath.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace
{

// The program folder of the first table, in the file system's encoding.
const std::string kFolder = "/hjem/bj\xC3\xB8rn \xC3\xA5/program/";

} // namespace

class PicturePathTest : public QObject
{
    Q_OBJECT

  private slots:
    void storedPath_data()
    {
        QTest::addColumn<QByteArray>("file");   // UTF-8
        QTest::addColumn<QByteArray>("stored"); // Windows-1252
        QTest::addColumn<bool>("fits");
        QTest::newRow("a copy in the program folder's pictures")
            << QByteArray::fromStdString(kFolder + "Pictures/ola.bmp") << QByteArray("Pictures/ola.bmp")
            << true;
        QTest::newRow("a bitmap at the top of the program folder")
            << QByteArray::fromStdString(kFolder + "ola.bmp") << QByteArray("ola.bmp") << true;
        QTest::newRow("elsewhere, with Norwegian letters: whole, in Windows-1252")
            << QByteArray("/hjem/bj\xC3\xB8rn \xC3\xA5/Bilder/ola.bmp")
            << QByteArray("/hjem/bj\xF8rn \xE5/Bilder/ola.bmp") << true;
        QTest::newRow("a folder whose name only begins like the program folder's")
            << QByteArray("/hjem/bj\xC3\xB8rn \xC3\xA5/program2/ola.bmp")
            << QByteArray("/hjem/bj\xF8rn \xE5/program2/ola.bmp") << true;
        QTest::newRow("elsewhere, a letter Windows-1252 lacks")
            << QByteArray("/hjem/\xC5\x81ukasz/ola.bmp") << QByteArray() << false;
        QTest::newRow("in the program folder, a letter Windows-1252 lacks")
            << QByteArray::fromStdString(kFolder + "\xC5\x81ukasz.bmp") << QByteArray() << false;
        QTest::newRow("a line break")
            << QByteArray::fromStdString(kFolder + "ola\nbilde.bmp") << QByteArray() << false;
    }

    void storedPath()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, stored);
        QFETCH(bool, fits);
        const std::optional<std::string> result = StoredPicturePath(kFolder, file.toStdString());
        QCOMPARE(result.has_value(), fits);
        if (fits)
            QCOMPARE(QByteArray::fromStdString(*result), stored);
    }

    // Paths in the rows name three folders: <program> (with æ, ø, å and a
    // space), <old> (where the program folder was before) and <pictures>.
    void fileOfAStoredPath_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("files"); // made before the lookup
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("shown"); // else the unknown picture
        QTest::newRow("none stored") << "" << QStringList{"<program>Pictures/ola.bmp"} << "" << false;
        QTest::newRow("relative, in the program folder")
            << "Pictures/ola.bmp" << QStringList{"<program>Pictures/ola.bmp"} << "<program>Pictures/ola.bmp"
            << true;
        QTest::newRow("relative, gone")
            << "Pictures/ola.bmp" << QStringList{} << "<program>Pictures/ola.bmp" << false;
        QTest::newRow("whole, with Norwegian letters")
            << "<pictures>ola.bmp" << QStringList{"<pictures>ola.bmp"} << "<pictures>ola.bmp" << true;
        QTest::newRow("whole, gone") << "<pictures>ola.bmp" << QStringList{} << "<pictures>ola.bmp" << false;
        QTest::newRow("a copy in the old program folder, which moved here")
            << "<old>Pictures/ola.bmp" << QStringList{"<program>Pictures/ola.bmp"}
            << "<program>Pictures/ola.bmp" << true;
        QTest::newRow("a copy in an old program folder that is still there")
            << "<old>Pictures/ola.bmp" << QStringList{"<old>Pictures/ola.bmp", "<program>Pictures/ola.bmp"}
            << "<old>Pictures/ola.bmp" << true;
        QTest::newRow("a copy in the old program folder, gone from both")
            << "<old>Pictures/ola.bmp" << QStringList{"<program>Pictures/per.bmp"} << "<old>Pictures/ola.bmp"
            << false;
        QTest::newRow("a folder is no picture")
            << "Pictures" << QStringList{"<program>Pictures/ola.bmp"} << "<program>Pictures" << false;
    }

    void fileOfAStoredPath()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, files);
        QFETCH(QString, file);
        QFETCH(bool, shown);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const auto expand = [&](QString path)
        {
            return path.replace("<program>", root.filePath(QString::fromUtf8("bj\u00F8rn \u00E5/program/")))
                .replace("<old>", root.filePath("gammel/program/"))
                .replace("<pictures>", root.filePath(QString::fromUtf8("bilder \u00E6\u00F8\u00E5/")));
        };
        QVERIFY(QDir().mkpath(expand("<program>")));
        for (const QString& name : files)
        {
            const QString path = expand(name);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile picture(path);
            QVERIFY(picture.open(QIODevice::WriteOnly));
        }
        const std::string folder = expand("<program>").toStdString();
        const std::string storedText = platform::Utf8ToCp1252(expand(stored).toStdString());

        QCOMPARE(QString::fromStdString(PictureFile(folder, storedText)), expand(file));
        QCOMPARE(QString::fromStdString(PictureToShow(folder, storedText)), shown ? expand(file) : QString());
    }
};

QTEST_GUILESS_MAIN(PicturePathTest)
#include "PicturePathTest.moc"
