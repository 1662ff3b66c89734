// "vimlo --data DIR --import-class FILE.csv [--friends-in-class]" as a teacher
// runs it at a terminal without a display: what it prints, what it stores,
// and that a refused file leaves every store file as it was.

#include "app/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

struct Run
{
    int exitCode = -1;
    QString printed;
};

QByteArray ClassOf(int children)
{
    QByteArray csv = "navn;adresse;spr\xc3\xa5k;bilde;brukernavn;passord;klasse\n";
    for (int i = 1; i <= children; ++i)
        csv += QStringLiteral("Barn %1;barn%1@skole.test;Norsk;bilder/barn%1.bmp;barn%1;passord-%1;3B\n")
                   .arg(i)
                   .toUtf8();
    return csv;
}

// Every file in the folder and its bytes, so that a run that should change
// nothing can be seen to change nothing.
QMap<QString, QByteArray> FilesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
    {
        QFile file(folder + "/" + name);
        if (file.open(QIODevice::ReadOnly))
            files[name] = file.readAll();
    }
    return files;
}

} // namespace

class ClassImportCommandTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir{QDir::tempPath() + "/klasse æøå-XXXXXX"};
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();

    QString Data() const { return m_dir.filePath("data"); }

    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    Run Vimlo(const QStringList& arguments)
    {
        QProcess vimlo;
        vimlo.setProcessEnvironment(m_env);
        vimlo.start(VIMLO_PROGRAM_DIR "/vimlo", arguments);
        Run run;
        if (!vimlo.waitForFinished(60000) || vimlo.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = vimlo.exitCode();
        run.printed = QString::fromLocal8Bit(vimlo.readAllStandardOutput() + vimlo.readAllStandardError());
        return run;
    }

    QJsonArray Dump()
    {
        QProcess dump;
        dump.setProcessEnvironment(m_env);
        dump.start(VIMLO_STORE, {"dump", Data() + "/userlist.vimlo"});
        if (!dump.waitForFinished(30000))
            return {};
        return QJsonDocument::fromJson(dump.readAllStandardOutput()).array();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_env.remove("DISPLAY");
        m_env.remove("WAYLAND_DISPLAY");
        m_env.insert("QT_QPA_PLATFORM", "xcb"); // would fail if the import needed a display
        m_env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        m_env.insert("XDG_DATA_HOME", m_dir.filePath("share"));
    }

    void readsTheOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("classList");
        QTest::addColumn<bool>("friends");
        using A = CCommandLine::Action;
        QTest::newRow("file") << QStringList{"vimlo", "--import-class", "3b.csv"} << int(A::ImportClass)
                              << "3b.csv" << false;
        QTest::newRow("file= and friends, any order")
            << QStringList{"vimlo", "--friends-in-class", "--data", "d", "--import-class=klasse æøå.csv"}
            << int(A::ImportClass) << "klasse æøå.csv" << true;
        QTest::newRow("no file") << QStringList{"vimlo", "--import-class"} << int(A::Error) << "" << false;
        QTest::newRow("friends alone")
            << QStringList{"vimlo", "--friends-in-class"} << int(A::Error) << "" << true;
    }
    void readsTheOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, classList);
        QFETCH(bool, friends);
        const CCommandLine line = ParseCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.classList, classList);
        QCOMPARE(line.friendsInClass, friends);
        QCOMPARE(line.error.isEmpty(), action != int(CCommandLine::Action::Error));
    }

    // 25 children, everyone friends with everyone: 25 profiles and 600 friend
    // entries, passwords sealed, the missing pictures named; the same file
    // again changes no file.
    void importsAClass()
    {
        Write("3b.csv", ClassOf(25));
        // Pictures for the first three; the others' are missing.
        QVERIFY(QDir(m_dir.path()).mkpath("bilder"));
        for (int i = 1; i <= 3; ++i)
        {
            QImage picture(20, 20, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 90, 200, 200));
            QVERIFY(picture.save(m_dir.filePath(QStringLiteral("bilder/barn%1.bmp").arg(i)), "BMP"));
        }
        const Run run =
            Vimlo({"--data", Data(), "--import-class", m_dir.filePath("3b.csv"), "--friends-in-class"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.printed));
        QVERIFY2(run.printed.contains("25 nye barn"), qPrintable(run.printed));
        QVERIFY2(run.printed.contains("600 nye vennskap"), qPrintable(run.printed));
        QVERIFY2(run.printed.contains("bilder/barn7.bmp"), qPrintable(run.printed));
        QVERIFY2(run.printed.contains("Slett klasselisten"), qPrintable(run.printed));

        const QJsonArray users = Dump();
        QCOMPARE(users.size(), 25);
        qsizetype links = 0;
        for (const QJsonValue& user : users)
        {
            links += user["friends"].toArray().size();
            QCOMPARE(user["password"].toString(), QString("protected"));
            QVERIFY(user["local"].toBool());
        }
        QCOMPARE(links, qsizetype(600));
        // The pictures beside the list are copied to the data, which keeps them when the list goes.
        QCOMPARE(users[1]["path"].toString(), QString("Pictures/barn2.bmp"));
        QVERIFY(QFile::exists(Data() + "/Pictures/barn2.bmp"));
        QCOMPARE(users[3]["path"].toString(), QString());
        QVERIFY2(!run.printed.contains("bilder/barn3.bmp"), qPrintable(run.printed));
        QVERIFY(!FilesOf(Data())["userlist.vimlo"].contains("passord-1"));

        const QMap<QString, QByteArray> before = FilesOf(Data());
        const QMap<QString, QByteArray> picturesBefore = FilesOf(Data() + "/Pictures");
        const Run again =
            Vimlo({"--data", Data(), "--import-class", m_dir.filePath("3b.csv"), "--friends-in-class"});
        QVERIFY2(again.exitCode == 0, qPrintable(again.printed));
        QVERIFY2(again.printed.contains("0 nye barn, 0 endret, 25 uendret, 0 nye vennskap"),
                 qPrintable(again.printed));
        QCOMPARE(FilesOf(Data()), before);
        QCOMPARE(FilesOf(Data() + "/Pictures"), picturesBefore);
    }

    // One bad row among good ones: nothing imported, the row named, every
    // store file byte for byte as it was.
    void refusesABadFileWhole()
    {
        QByteArray csv = ClassOf(3);                     // rows 2 to 4, as stored
        csv.replace("Barn 2;", "Barn To;");              // a change
        csv += "Ny;ny@skole.test;Norsk;;ny;x;3B\n";      // a new child, row 5
        csv += "Feil;feil@skole.test;Marsiansk;;;;3B\n"; // row 6
        Write("feil.csv", csv);
        const QMap<QString, QByteArray> before = FilesOf(Data());
        QVERIFY(before.contains("userlist.vimlo"));
        QVERIFY(before.contains("userclasses.txt"));
        const Run run =
            Vimlo({"--data", Data(), "--import-class", m_dir.filePath("feil.csv"), "--friends-in-class"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.printed.contains("Linje 6: spr\u00e5ket \u00abMarsiansk\u00bb finnes ikke"),
                 qPrintable(run.printed));
        QVERIFY2(run.printed.contains("ingen barn er lagt til eller endret"), qPrintable(run.printed));
        QCOMPARE(FilesOf(Data()), before);
    }
};

QTEST_GUILESS_MAIN(ClassImportCommandTest)
#include "ClassImportCommandTest.moc"
