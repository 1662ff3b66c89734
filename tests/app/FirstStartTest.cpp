// The first start of a copy whose data is kept apart from its program folder:
// the adult is asked once whether to bring in the children of an earlier
// Vimlo folder, answers with the pointer, picks the folder in the folder
// dialog (answered in advance), and gets the children, or a Norwegian error
// with nothing lost, or an empty start that does not ask again.

#include "app/FirstStart.h"
#include "app/DataImport.h"
#include "app/VimloApp.h"
#include "app/VimloDlg.h"
#include "model/Session.h"
#include "model/User.h"
#include "model/UserList.h"
#include "platform/ProgramFolders.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "screens/start/StartScreen.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/WindowPointer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{

// A missing or unreadable file gives the same empty bytes as an empty file, so a test that must
// tell them apart checks for the file itself, as anOfferCutShortIsNotRemembered does.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held, which answersTheOffer relies on to damage a good user list.
// Empty `bytes` still make an empty file and count as success, since 0 bytes written equals a size
// of 0.
bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file below `folder` with its bytes, to see that nothing changed.
QStringList Listing(const QString& folder)
{
    QStringList all;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        const QString file = files.next();
        // Path and contents share one string, so an added, removed, renamed or changed file makes
        // the lists differ. Hex keeps binary bytes intact in a QString: "BMola" becomes
        // 424d6f6c61. Empty folders leave no trace here.
        all << file + QLatin1Char(' ') + QString::fromLatin1(Read(file).toHex());
    }
    // QDirIterator promises no order, so two listings of the same folder compare equal only once
    // sorted.
    all.sort();
    return all;
}

// An earlier program folder: Ola with his picture there, Kari whose picture is gone.
bool MakeProgramFolder(const QString& folder)
{
    QDir().mkpath(folder);
    CSession session;
    // The stores are written by the program's own classes, so the files have the format it reads
    // back. encodeName turns the path into the file system's encoding, which the folder name with
    // æøå needs to survive as a std::string.
    session.SetFileName(QFile::encodeName(folder + "/configuration.vimlo").toStdString());
    CUserList users(session);
    users.SetFileName(QFile::encodeName(folder + "/userlist.vimlo").toStdString());
    for (const char* name : {"Ola", "Kari"})
    {
        auto user = std::make_unique<CUser>();
        user->SetName(name);
        user->SetEmail(std::string(name) + "@skole.test");
        user->SetLanguage("Norsk");
        user->SetLocal(true, 0);
        // The path is relative to the program folder. Both users get one, but only Ola.bmp is
        // written below, so an import finds Kari's picture missing and has something to report.
        user->SetPath(std::string("Pictures/") + name + ".bmp");
        users.Add(std::move(user));
    }
    users.Save();
    session.Save();
    return Write(folder + "/Pictures/Ola.bmp", "BMola") && Write(folder + "/emails.vimlo", "");
}

// Both paths get a closing slash, so callers append a file name to `folders.data` directly.
// Passing the same path twice gives `separate` false, the case of a program that keeps its data
// beside itself. The shipped files come from VIMLO_DATA, so the program folder itself may be empty
// or missing.
platform::ProgramFolders Installed(const QString& program, const QString& data)
{
    platform::ProgramFolders folders;
    folders.program = platform::ToFilePath(program + "/");
    folders.shipped = VIMLO_DATA "/";
    folders.modules = folders.program;
    folders.data = platform::ToFilePath(data + "/");
    folders.separate = folders.data != folders.program;
    return folders;
}

// Answers the offer, one action each time it is open: "yes" or "no" with the
// pointer; with the keyboard "enter" (Enter at once), "tab to yes" (Tab until
// "Ja, hent barna..." has the focus, then Enter) or "escape".
class COfferAnswers : public QObject
{
  public:
    // Must be built before the call that opens the offer: that call blocks, and the timer then
    // ticks inside the dialog's own event loop. Polling every 20 ms also catches an offer that
    // opens again after a cancelled or failed choice.
    explicit COfferAnswers(QStringList actions) : m_actions(std::move(actions))
    {
        connect(&m_timer, &QTimer::timeout, this, &COfferAnswers::Tick);
        m_timer.start(20);
    }

    int offers = 0; // times an action found the offer open

  private:
    void Tick()
    {
        auto* offer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Anything else that is modal, such as the start screen's window, is left alone and not
        // counted.
        if (offer == nullptr || offer->objectName() != "importOffer" || !offer->isVisible())
            return;
        ++offers;
        // With no actions left the offer is still answered, with "no", so an offer too many ends
        // in a wrong count instead of a test that hangs.
        const QString action = m_actions.isEmpty() ? QStringLiteral("no") : m_actions.takeFirst();
        if (action == "escape" || action == "enter")
        {
            // The key goes to the window and not to a chosen button, so Qt hands it to whatever
            // has the focus and the dialog's real default and escape handling is what gets tested.
            QTest::keyClick(offer->windowHandle(), action == "enter" ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        if (action == "tab to yes")
        {
            auto* yes = offer->findChild<QAbstractButton*>("importYes");
            // Three tabs at most, so a button that never takes the focus fails the check below
            // instead of looping for ever. A failing QVERIFY leaves only Tick; the offer stays
            // open and the next tick takes the next action, or "no".
            for (int tabs = 0; tabs < 3 && !yes->hasFocus(); ++tabs)
                QTest::keyClick(offer->windowHandle(), Qt::Key_Tab);
            QVERIFY(yes->hasFocus());
            QTest::keyClick(offer->windowHandle(), Qt::Key_Return);
            return;
        }
        auto* button = offer->findChild<QAbstractButton*>(action == "yes" ? "importYes" : "importNo");
        QVERIFY(button != nullptr && button->isVisible());
        // The button's centre is translated to the dialog's coordinates and clicked through the
        // window, so the click lands on whatever lies at that point, as a real pointer's would.
        QTest::mouseClick(offer->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(offer, button->rect().center()));
    }

    QStringList m_actions;
    QTimer m_timer;
};

} // namespace

// Qt Test runs initTestCase once, then each test slot once for each row of the slot with the same
// name and "_data". Every test makes its own temporary folder, so rows share nothing but the
// settings folder and what initTestCase installs.
class FirstStartTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase()
    {
        // Set before any test runs, so settings kept under the XDG configuration folder go to a
        // temporary one and not to the account running the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        InstallRecordingSound();
        InstallRecordingSpeech();
    }

    void offersOnlyOnAnUnusedSeparateDataFolder_data()
    {
        QTest::addColumn<bool>("separate");
        QTest::addColumn<bool>("importNamed");
        QTest::addColumn<QString>("file"); // in the data folder, "" for none
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("offered");
        QTest::newRow("installed, empty") << true << false << "" << QByteArray() << true;
        // The file exists here but holds nothing, which has to count as unused just like a folder
        // without it.
        QTest::newRow("installed, stores left empty")
            << true << false << "userlist.vimlo" << QByteArray() << true;
        QTest::newRow("installed, only the symbols written")
            << true << false << "symbols.vimlo" << QByteArray("symbols") << true;
        // The length is given because the bytes contain zeros: without it QByteArray would stop at
        // the first one and keep 1 byte of the 4. The configuration rows below give theirs for the
        // same reason.
        QTest::newRow("installed, with users")
            << true << false << "userlist.vimlo" << QByteArray("\x01\x00\x00\x00", 4) << false;
        QTest::newRow("installed, with mail") << true << false << "emails.vimlo" << QByteArray("m") << false;
        QTest::newRow("installed, the id counter alone, as every run leaves it")
            << true << false << "configuration.vimlo" << QByteArray("\x93\x01\x00\x00\x00\x00", 6) << true;
        QTest::newRow("installed, a default mail server set")
            << true << false << "configuration.vimlo" << QByteArray("\x01\x00\x00\x00\x04smtp\x00", 10)
            << false;
        QTest::newRow("installed, answered before")
            << true << false << app::kImportOfferFile << QByteArray("import=declined\n") << false;
        QTest::newRow("installed, --import given") << true << true << "" << QByteArray() << false;
        QTest::newRow("a writable program folder") << false << false << "" << QByteArray() << false;
    }

    void offersOnlyOnAnUnusedSeparateDataFolder()
    {
        QFETCH(bool, separate);
        QFETCH(bool, importNamed);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, offered);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        // When not separate, the data folder is the program folder itself, so Installed gets equal
        // paths and sets `separate` to false.
        const QString data = top.filePath(separate ? "data" : "program");
        QVERIFY(QDir().mkpath(data));
        if (!file.isEmpty())
            QVERIFY(Write(data + "/" + file, bytes));
        QCOMPARE(app::ShouldOfferImport(Installed(top.filePath("program"), data), importNamed), offered);
    }

    // Each answer and the folders picked for a "yes", in turn; what the
    // adult is told; whether the children came in.
    void answersTheOffer_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("chosen"); // OLD, BROKEN, NONE (no users), "" (cancelled)
        QTest::addColumn<QStringList>("told");   // a part of each text told, in turn
        QTest::addColumn<bool>("imported");
        QTest::newRow("yes") << QStringList{"yes"} << QStringList{"OLD"} << QStringList{"2 brukere er hentet"}
                             << true;
        QTest::newRow("no thanks") << QStringList{"no"} << QStringList{} << QStringList{} << false;
        QTest::newRow("closed") << QStringList{"escape"} << QStringList{} << QStringList{} << false;
        QTest::newRow("Enter: no thanks, the default")
            << QStringList{"enter"} << QStringList{} << QStringList{} << false;
        QTest::newRow("Tab to yes, then Enter")
            << QStringList{"tab to yes"} << QStringList{"OLD"} << QStringList{"2 brukere er hentet"} << true;
        // A cancelled folder dialog brings the offer back without telling anything: two offers,
        // one folder dialog, no text. The damaged folder below differs only in that one text is
        // told before the second offer.
        QTest::newRow("folder dialog cancelled, then no")
            << QStringList{"yes", "no"} << QStringList{""} << QStringList{} << false;
        QTest::newRow("a damaged folder, then no") << QStringList{"yes", "no"} << QStringList{"BROKEN"}
                                                   << QStringList{"Beklager, men brukerne i"} << false;
        QTest::newRow("a folder without users, then the right one")
            << QStringList{"yes", "yes"} << QStringList{"NONE", "OLD"}
            << QStringList{"det er ingen Vimlo-brukere", "2 brukere er hentet"} << true;
    }

    void answersTheOffer()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, told);
        QFETCH(bool, imported);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString old = top.filePath(QString::fromUtf8("gamle Vimlo \u00e6\u00f8\u00e5"));
        const QString broken = top.filePath("skadet");
        const QString none = top.filePath("tom");
        const QString data = top.filePath("data");
        QVERIFY(MakeProgramFolder(old));
        QVERIFY(MakeProgramFolder(broken));
        // Overwrites the good list just made, leaving the other files as they were, so the user
        // list alone is what makes this folder fail.
        QVERIFY(Write(broken + "/userlist.vimlo", QByteArray("\x05\x00\x00\x00Ola", 7)));
        QVERIFY(QDir().mkpath(none));
        QVERIFY(QDir().mkpath(data));
        // Taken before the offer and compared at the end, to show that neither a finished nor a
        // failed import touches the folders it reads.
        const QStringList sources = Listing(old) + Listing(broken) + Listing(none);
        const platform::ProgramFolders folders = Installed(top.filePath("program"), data);
        // The offer must be due beforehand, or the check at the end that it is no longer due would
        // prove nothing.
        QVERIFY(app::ShouldOfferImport(folders, false));

        platform::CPromptScript script;
        // A copy, since replace() changes the string in place. An empty entry matches none of the
        // names and stays empty, which stands for a cancelled dialog. All folders are queued first
        // because OfferImport returns only when the offer is settled.
        for (QString folder : chosen)
            script.ChooseNextFolder(
                folder.replace("OLD", old).replace("BROKEN", broken).replace("NONE", none));
        COfferAnswers answers(actions);
        app::OfferImport(folders, [] { return false; });

        // Equal counts mean that each action was used and that the fallback "no" never was.
        QCOMPARE(answers.offers, actions.size());
        QCOMPARE(script.folderDialogs, chosen.size());
        QCOMPARE(script.unexpected, 0);
        // Compared before the loop, which indexes `script.told` by the positions in `told`.
        QCOMPARE(script.told.size(), told.size());
        for (int i = 0; i < told.size(); ++i)
            QVERIFY2(script.told[i].contains(told[i]), qPrintable(script.told[i]));
        if (imported)
        {
            // The summary names what could not come along.
            QVERIFY(script.told.last().contains(QDir::cleanPath(old + "/Pictures/Kari.bmp")) ||
                    script.told.last().contains(old + "/Pictures/Kari.bmp"));
            QCOMPARE(Read(data + "/userlist.vimlo"), Read(old + "/userlist.vimlo"));
            QCOMPARE(Read(data + "/configuration.vimlo"), Read(old + "/configuration.vimlo"));
            QCOMPARE(Read(data + "/Pictures/Ola.bmp"), QByteArray("BMola"));
            QCOMPARE(Read(data + "/" + app::kImportOfferFile), QByteArray("import=done\n"));
        }
        else
        {
            // The marker file alone still counts as empty, so saying no closes the question
            // without blocking a later import.
            QVERIFY(app::DataFolderIsEmpty(data));
            QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                     QStringList{app::kImportOfferFile});
            QCOMPARE(Read(data + "/" + app::kImportOfferFile), QByteArray("import=declined\n"));
        }
        // Asked once; the folders picked from are as they were.
        QVERIFY(!app::ShouldOfferImport(folders, false));
        QCOMPARE(Listing(old) + Listing(broken) + Listing(none), sources);
    }

    // Told to end while the offer is open: nothing was answered, so nothing
    // is remembered.
    void anOfferCutShortIsNotRemembered()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString data = top.filePath("data");
        QVERIFY(QDir().mkpath(data));
        const platform::ProgramFolders folders = Installed(top.filePath("program"), data);
        platform::CPromptScript script;
        // Escape closes the offer just as in the "closed" row, which does write import=declined.
        // The only difference is the function below returning true, so that alone must keep the
        // answer from being stored.
        COfferAnswers answers({"escape"});
        app::OfferImport(folders, [] { return true; });
        QCOMPARE(answers.offers, 1);
        QVERIFY(!QFile::exists(data + "/" + app::kImportOfferFile));
        QVERIFY(app::ShouldOfferImport(folders, false));
    }

    // The whole start: the offer comes before the start screen, which then
    // lists the children brought in (or none); the next start does not ask.
    // Started from a program folder it can write in, it never asks.
    void theProgramAsksOnceBeforeTheStartScreen_data()
    {
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("offers");      // at the first start
        QTest::addColumn<int>("usersListed"); // on the first start screen
        QTest::newRow("installed, yes") << true << "yes" << 1 << 2;
        QTest::newRow("installed, no thanks") << true << "no" << 1 << 0;
        QTest::newRow("a writable program folder") << false << "" << 0 << 0;
    }

    void theProgramAsksOnceBeforeTheStartScreen()
    {
        QFETCH(bool, separate);
        QFETCH(QString, answer);
        QFETCH(int, offers);
        QFETCH(int, usersListed);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString old = top.filePath("gammel");
        QVERIFY(MakeProgramFolder(old));
        const QString program = top.filePath("program");
        QVERIFY(QDir().mkpath(program));
        // The separate data folder is only named here, not made, so the first start meets a path
        // that does not exist yet.
        platform::ProgramFolders folders = Installed(program, separate ? top.filePath("data") : program);
        const QString previous = QDir::currentPath();

        // Two starts on the same folders, each with a new CVimloApp, script and counter: only the
        // first may ask. The answer and the folder are queued for the second too, so a wrongly
        // repeated offer would be answered and then show up in the counts.
        for (int start = 0; start < 2; ++start)
        {
            platform::CPromptScript script;
            script.ChooseNextFolder(old);
            COfferAnswers answers(answer.isEmpty() ? QStringList{} : QStringList{answer});
            // -1 means the start screen was never reached, which a 0 could not tell from an empty
            // list or no offers.
            int listed = -1;
            int offersBefore = -1;
            QTimer quitter;
            // Runs inside InitInstance, which does not return until the window is closed, so the
            // timer has to be started before that call.
            connect(&quitter, &QTimer::timeout,
                    [&]
                    {
                        for (QWidget* widget : QApplication::topLevelWidgets())
                        {
                            auto* dialog = qobject_cast<CVimloDlg*>(widget);
                            // Waits until the main window is itself the active modal one; while
                            // the offer or a message lies over it, its list is not read and
                            // nothing is clicked.
                            if (dialog == nullptr || !dialog->isVisible() ||
                                QApplication::activeModalWidget() != dialog)
                                continue;
                            auto* screen = static_cast<CStartScreen*>(dialog->GetScreen(screens::Start));
                            listed = screen->findChild<CPictureListBox*>("users")->GetCount();
                            offersBefore = answers.offers;
                            // Stopped before the click, so that no later tick reads the list or
                            // clicks again while the window closes.
                            quitter.stop();
                            ClickButton(screen->findChild<CPictureButton*>("quit"));
                        }
                    });
            quitter.start(20);
            CVimloApp vimlo;
            QCOMPARE(vimlo.InitInstance(folders), 0);
            // Puts the working folder back, so the second start begins where the first did
            // whatever the run set it to.
            QDir::setCurrent(previous);
            QCOMPARE(answers.offers, start == 0 ? offers : 0);
            // The count when the start screen first appeared equals the final one, so no offer
            // came after it.
            QCOMPARE(offersBefore, answers.offers);
            // With "yes" both starts list 2 children, the second from the data folder without an
            // import. With "no" or a program folder it can write in, both list 0.
            QCOMPARE(listed, start == 0 ? usersListed : (answer == "yes" ? 2 : 0));
            QCOMPARE(script.folderDialogs, start == 0 && answer == "yes" ? 1 : 0);
        }
        // A family that said no and ran with no users can still bring the
        // children in later (vimlo --import): the runs left nothing to lose.
        if (answer == "no")
        {
            const QString data = platform::FromFilePath(folders.data);
            // The runs have left a configuration that is not empty, so the import below shows that
            // such a file does not make the folder count as used.
            QVERIFY(QFileInfo(data + "configuration.vimlo").size() > 0);
            QCOMPARE(app::ImportProgramFolder(old, data).users, 2);
            QCOMPARE(Read(data + "userlist.vimlo"), Read(old + "/userlist.vimlo"));
        }
    }

  private:
    // A member, so the folder lasts as long as the tests that use it and is removed with the test
    // object.
    QTemporaryDir m_config;
};

// QTEST_MAIN makes the QApplication that the dialogs, clicks and keys here need; the guiless
// variant would not do.
QTEST_MAIN(FirstStartTest)
#include "FirstStartTest.moc"
