// The options an adult can give the program at a terminal.

#include "app/CommandLine.h"
#include "platform/settings/AdultPin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class CommandLineTest : public QObject
{
    Q_OBJECT

  private slots:
    void readsTheOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("error");
        using A = CCommandLine::Action;
        QTest::newRow("none") << QStringList{"vimlo"} << int(A::Run) << QString();
        QTest::newRow("--help") << QStringList{"vimlo", "--help"} << int(A::ShowHelp) << QString();
        QTest::newRow("-h") << QStringList{"vimlo", "-h"} << int(A::ShowHelp) << QString();
        QTest::newRow("help after unknown")
            << QStringList{"vimlo", "--xyz", "--help"} << int(A::Error) << QString("Ukjent valg: --xyz");
        QTest::newRow("unknown") << QStringList{"vimlo", "bl\u00e5"} << int(A::Error)
                                 << QString("Ukjent valg: bl\u00e5");
        QTest::newRow("--reset-pin") << QStringList{"vimlo", "--reset-pin"} << int(A::ResetPin) << QString();
        QTest::newRow("--reset-pin and more") << QStringList{"vimlo", "--reset-pin", "--tull"}
                                              << int(A::Error) << QString("Ukjent valg: --tull");
    }
    void readsTheOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, error);
        const CCommandLine line = ParseCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.error, error);
    }

    // --data and --import take a folder, as the next word or after "=".
    void readsTheFolderOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("error");
        using A = CCommandLine::Action;
        QTest::newRow("--data DIR") << QStringList{"vimlo", "--data", "/delt/klasse 3b"} << int(A::Run)
                                    << "/delt/klasse 3b"
                                    << ""
                                    << "";
        QTest::newRow("--data=DIR") << QStringList{"vimlo", "--data=skole/æøå"} << int(A::Run) << "skole/æøå"
                                    << ""
                                    << "";
        QTest::newRow("--import DIR")
            << QStringList{"vimlo", "--import", "/home/anna/vimlo"} << int(A::Run) << ""
            << "/home/anna/vimlo"
            << "";
        QTest::newRow("both") << QStringList{"vimlo", "--import=/gammel", "--data", "/ny"} << int(A::Run)
                              << "/ny"
                              << "/gammel"
                              << "";
        QTest::newRow("--data without a folder") << QStringList{"vimlo", "--data"} << int(A::Error) << ""
                                                 << ""
                                                 << "Valget --data trenger en mappe";
        QTest::newRow("--import= without a folder")
            << QStringList{"vimlo", "--import="} << int(A::Error) << ""
            << ""
            << "Valget --import trenger en mappe";
        QTest::newRow("a folder is not an option")
            << QStringList{"vimlo", "--data", "/d", "/e"} << int(A::Error) << "/d"
            << ""
            << "Ukjent valg: /e";
        QTest::newRow("help after a folder")
            << QStringList{"vimlo", "--data", "/d", "--help"} << int(A::ShowHelp) << "/d"
            << ""
            << "";
    }
    void readsTheFolderOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, data);
        QFETCH(QString, import);
        QFETCH(QString, error);
        const CCommandLine line = ParseCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.dataFolder, data);
        QCOMPARE(line.importFolder, import);
        QCOMPARE(line.error, error);
    }

    // The program itself, at a terminal without a display: --help prints
    // the options and ends well, an unknown option says so and ends with 2.
    void theProgramAnswersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("--help") << "--help" << 0 << "Bruk: vimlo";
        QTest::newRow("unknown") << "--tull" << 2 << "Ukjent valg: --tull";
        QTest::newRow("--data without a folder") << "--data" << 2 << "Valget --data trenger en mappe";
    }
    void theProgramAnswersWithoutADisplay()
    {
        QFETCH(QString, option);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QProcess vimlo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        vimlo.setProcessEnvironment(env);
        vimlo.start(VIMLO_PROGRAM_DIR "/vimlo", {option});
        QVERIFY(vimlo.waitForFinished(30000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), exitCode);
        const QString printed =
            QString::fromLocal8Bit(vimlo.readAllStandardOutput() + vimlo.readAllStandardError());
        QVERIFY2(printed.contains(output), qPrintable(printed));
        QVERIFY2(printed.contains("--help"), qPrintable(printed));
        QVERIFY2(printed.contains("--reset-pin"), qPrintable(printed));
    }

    // A forgotten PIN: the machine's user removes it at a terminal, without a
    // display, and is told what was done. The program runs with a
    // configuration folder of the test's own.
    void resetPinRemovesTheLockWithoutADisplay_data()
    {
        QTest::addColumn<QString>("before"); // "pin", "none" or "folder" (where the file should be)
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("a PIN is set")
            << "pin" << 0
            << QString::fromUtf8("PIN-koden for voksenlåsen er fjernet (<file>). "
                                 "Programoppsett og Avslutt spør ikke lenger etter den.\n");
        QTest::newRow("no PIN") << "none" << 0
                                << QString::fromUtf8(
                                       "Ingen PIN-kode var satt (<file> finnes ikke), så det var "
                                       "ingenting å fjerne.\n");
        QTest::newRow("cannot be removed") << "folder" << 1
                                           << QString::fromUtf8("PIN-koden kunne ikke fjernes: Cannot remove "
                                                                "\"<file>\": Is a directory\n");
    }
    void resetPinRemovesTheLockWithoutADisplay()
    {
        QFETCH(QString, before);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString file = home.filePath("config/vimlo/adult-pin");
        const platform::CAdultPin pin(QFile::encodeName(file).toStdString());
        if (before == "pin")
            pin.Set("4711");
        else if (before == "folder")
            QVERIFY(QDir().mkpath(file));
        QProcess vimlo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        vimlo.setProcessEnvironment(env);
        vimlo.start(VIMLO_PROGRAM_DIR "/vimlo", {"--reset-pin"});
        QVERIFY(vimlo.waitForFinished(30000));
        QCOMPARE(vimlo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vimlo.exitCode(), exitCode);
        const QByteArray out = vimlo.readAllStandardOutput();
        const QByteArray err = vimlo.readAllStandardError();
        // A failure goes to the error output, what was done to the standard output.
        QCOMPARE(QString::fromUtf8(exitCode == 0 ? out : err), QString(output).replace("<file>", file));
        QCOMPARE(exitCode == 0 ? err : out, QByteArray());
        QCOMPARE(pin.IsSet(), before == "folder");
        QCOMPARE(QFileInfo::exists(file), before == "folder");
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
