// Where the program reads its shipped files and keeps the family's data: a
// program folder of its own, an installed layout, a data folder named on the
// command line, and the user's data folder from the environment.

#include "platform/ProgramFolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Makes the folders of `layout` below `top` ("bin", "share/vimlo/Symbols" ...).
bool MakeLayout(const QTemporaryDir& top, const QStringList& layout)
{
    for (const QString& folder : layout)
    {
        if (!QDir(top.path()).mkpath(folder))
            return false;
    }
    return true;
}

} // namespace

class ProgramFoldersTest : public QObject
{
    Q_OBJECT

  private slots:
    void decidesTheFolders_data()
    {
        QTest::addColumn<QStringList>("layout");  // folders made below the top folder
        QTest::addColumn<QString>("executable");  // the executable's folder, below the top
        QTest::addColumn<QString>("dataOption");  // --data, below the top; empty for none
        QTest::addColumn<QString>("xdgDataHome"); // "TOP" stands for the top folder
        QTest::addColumn<QString>("shipped");     // expected, below the top
        QTest::addColumn<QString>("data");        // expected, below the top
        QTest::addColumn<QString>("modules");     // expected, below the top
        const QString installedShipped = QStringLiteral("usr/bin/" VIMLO_SHIPPED_FROM_PROGRAM);
        const QString installedModules = QStringLiteral("usr/bin/" VIMLO_MODULES_FROM_PROGRAM);
        const QString shippedSymbols = QDir::cleanPath(installedShipped) + "/Symbols";

        QTest::newRow("a program folder it can write in keeps everything")
            << QStringList{"program/Symbols"} << "program"
            << ""
            << "TOP/xdg"
            << "program"
            << "program"
            << "program";
        QTest::newRow("a program folder with another data folder")
            << QStringList{"program/Symbols", "klasse"} << "program"
            << "klasse"
            << "TOP/xdg"
            << "program"
            << "klasse"
            << "program";
        QTest::newRow("installed: the user's data folder")
            << QStringList{"usr/bin", shippedSymbols} << "usr/bin"
            << ""
            << "TOP/xdg" << QDir::cleanPath(installedShipped) << "xdg/vimlo"
            << QDir::cleanPath(installedModules);
        QTest::newRow("installed, a relative XDG_DATA_HOME is passed over")
            << QStringList{"usr/bin", shippedSymbols} << "usr/bin"
            << ""
            << "xdg" << QDir::cleanPath(installedShipped) << "home/.local/share/vimlo"
            << QDir::cleanPath(installedModules);
        QTest::newRow("installed, no XDG_DATA_HOME")
            << QStringList{"usr/bin", shippedSymbols} << "usr/bin"
            << ""
            << "" << QDir::cleanPath(installedShipped) << "home/.local/share/vimlo"
            << QDir::cleanPath(installedModules);
        QTest::newRow("installed with a class's data folder")
            << QStringList{"usr/bin", shippedSymbols, "delt/3b"} << "usr/bin"
            << "delt/3b"
            << "TOP/xdg" << QDir::cleanPath(installedShipped) << "delt/3b"
            << QDir::cleanPath(installedModules);
        // Symbols beside the executable win over an install layout around it.
        QTest::newRow("a program folder inside an install layout")
            << QStringList{"usr/bin/Symbols", shippedSymbols} << "usr/bin"
            << ""
            << "TOP/xdg"
            << "usr/bin"
            << "usr/bin"
            << "usr/bin";
        // Nothing shipped anywhere: the program folder, where the missing
        // symbols are reported as always.
        QTest::newRow("nothing shipped") << QStringList{"program"} << "program"
                                         << ""
                                         << "TOP/xdg"
                                         << "program"
                                         << "program"
                                         << "program";
    }

    void decidesTheFolders()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, executable);
        QFETCH(QString, dataOption);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, shipped);
        QFETCH(QString, data);
        QFETCH(QString, modules);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QVERIFY(MakeLayout(top, layout));
        const auto below = [&](const QString& path)
        { return QFile::encodeName(top.filePath(path) + "/").toStdString(); };
        platform::FolderEnvironment environment;
        environment.xdgDataHome =
            QFile::encodeName(QString(xdgDataHome).replace("TOP", top.path())).toStdString();
        environment.home = QFile::encodeName(top.filePath("home")).toStdString();

        const platform::ProgramFolders folders = platform::FindProgramFolders(
            QFile::encodeName(top.filePath(executable)).toStdString(),
            dataOption.isEmpty() ? std::string() : QFile::encodeName(top.filePath(dataOption)).toStdString(),
            environment);
        QCOMPARE(folders.program, below(executable));
        QCOMPARE(folders.shipped, below(shipped));
        QCOMPARE(folders.data, below(data));
        QCOMPARE(folders.modules, below(modules));
        QCOMPARE(folders.separate, data != executable);
    }

    // The write test leaves nothing behind, and a folder that is not there
    // cannot be written in; MakeFolder makes the whole path once.
    void triesWritingAndMakesFolders()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QVERIFY(platform::FolderIsWritable(QFile::encodeName(top.path()).toStdString()));
        QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        const std::string deep =
            QFile::encodeName(top.filePath(QString::fromUtf8("a/b\u00f8/c"))).toStdString();
        QVERIFY(!platform::FolderIsWritable(deep));
        QVERIFY(platform::MakeFolder(deep));
        QVERIFY(platform::MakeFolder(deep));
        QVERIFY(platform::FolderIsWritable(deep));
        // A file where a folder should be.
        QFile file(top.filePath("fil"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        std::string why;
        QVERIFY(!platform::MakeFolder(QFile::encodeName(top.filePath("fil/under")).toStdString(), &why));
        QVERIFY(!why.empty());
    }
};

QTEST_GUILESS_MAIN(ProgramFoldersTest)
#include "ProgramFoldersTest.moc"
