// The letter's own buttons, in the real main window. The answer button shows
// only for a letter from one of the reader's friends, leads with the pointer,
// the keys or a switch straight to the compose screen with the sender as
// recipient, and Back from there returns to the letter. The bin button, on
// the message screen and in the inbox, throws a letter into the bin with its
// sound; the adult's bin dialog lists it and restores it, the mailbox file
// then byte for byte as before, or empties the bin after a question.
// The letters are already in the mailbox (as after a restart); the inbox
// fetches from the real Dovecot that tests/mailserver/mailserver.sh runs,
// where bjorn's Maildir is empty.

#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Prompts.h"
#include "resources/ResourceIds.h"
#include "screens/compose/ComposeScreen.h"
#include "screens/inbox/InboxScreen.h"
#include "screens/inbox/MessageScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "users/MailBinDlg.h"
#include "widgets/PictureButton.h"
#include "widgets/Scanner.h"

#include "common/MailServerInfo.h"
#include "common/ProgramWindow.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/StepPictures.h"
#include "common/WindowPointer.h"
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <QtTest>

namespace
{

const QStringList kSymbolFiles = {"hum_a.bmp", "hum_bo.bmp"};
const QByteArray kLanguage = "Norsk\nhum_a anna\nhum_bo bjarne\n";

// Who wrote the letter Bjorn reads.
enum class Writer
{
    Friend,   // Anna, on his friend list
    Stranger, // Per, known here but no friend of his
    Unknown,  // an address no profile has
};

} // namespace

class LetterButtonsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;
    RecordingSound* m_sound = nullptr;
    QStringList m_messages;
    unsigned m_pop3Port = 0;

    QString Folder() const { return m_dir.path() + "/"; }
    CInboxScreen* Inbox() const { return static_cast<CInboxScreen*>(m_dialog->GetScreen(screens::Inbox)); }
    CPictureButton* AnswerButton() const
    {
        return m_dialog->GetScreen(screens::Message)->findChild<CPictureButton*>(QStringLiteral("answer"));
    }
    void Click(QAbstractButton* button) { ClickButton(button); }

    // Store files with Bjorn (a friend of Anna's, not of Per's) and one letter
    // to him from `from`; then the main window on the start screen.
    void Open(const std::string& from)
    {
        QVERIFY(QDir::setCurrent(m_dir.path()));
        for (const QString& name : QDir(m_dir.path()).entryList({"*.vimlo*"}, QDir::Files))
            QFile::remove(m_dir.filePath(name));
        {
            CStores stores;
            stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
            auto add = [&](const char* name, const char* login)
            {
                auto user = std::make_unique<CUser>();
                user->SetName(name);
                user->SetEmail(std::string(login) + "@vimlo.test");
                user->SetLanguage("Norsk");
                user->SetLocal(true, 0);
                user->SetLogin(login);
                user->SetPassword(std::string(login) + "-pass");
                user->SetPop3Server("pop3://127.0.0.1:" + std::to_string(m_pop3Port));
                return stores.users.Add(std::move(user));
            };
            CUser* bjorn = add("Bjorn", "bjorn");
            CUser* anna = add("Anna", "anna");
            CUser* per = add("Per", "per");
            bjorn->AddFriend(anna->GetId(), "");
            per->AddFriend(bjorn->GetId(), ""); // Per counts Bjorn a friend; not so the other way
            stores.users.Save();
            auto letter = std::make_unique<CEmail>();
            letter->SetTo("bjorn@vimlo.test");
            letter->SetFrom(from);
            letter->SetTime(1700000000);
            letter->SetBody("VIMLO: anna bjarne ");
            letter->SetId(stores.session.NewId());
            stores.mailbox.Add(std::move(letter));
            stores.mailbox.Save();
        }
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, Folder());
        QVERIFY(ShowMainWindow(*m_dialog));
    }

    // From the start screen as Bjorn, through the inbox, to his letter.
    void OpenTheLetter()
    {
        auto* start = static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start));
        ClickPictureRow(start->findChild<CPictureListBox*>("users"), "Bjorn");
        Click(m_dialog->findChild<CPictureButton*>("next"));
        auto* task = static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task));
        ClickPictureRow(task->findChild<CPictureListBox*>("tasks"), "Lese e-post");
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        QTRY_VERIFY_WITH_TIMEOUT(
            Inbox()->findChild<CPictureListBox*>("mailList")->isVisible() && !Inbox()->IsFetching(), 20000);
        QCOMPARE(Inbox()->findChild<CPictureListBox*>("mailList")->GetCount(), 1);
        ClickPictureRow(Inbox()->findChild<CPictureListBox*>("mailList"), 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
    }

    CPictureButton* BinButton(int screen) const
    {
        return m_dialog->GetScreen(screen)->findChild<CPictureButton*>(QStringLiteral("throwAway"));
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::string Recipient() const
    {
        const CUser* recipient = m_stores->session.GetRecipient();
        return recipient != nullptr ? recipient->GetEmail() : std::string("none");
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        m_sound = InstallRecordingSound();
        InstallRecordingSpeech();
        platform::SetMessageHandler([this](const std::string& text)
                                    { m_messages << QString::fromStdString(text); });
        CInboxScreen::SetAnimationInterval(0);
        QString missing;
        const std::optional<MailServerInfo> info = ReadyMailServers({"POP3_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_pop3Port = info->Port("POP3_PORT");
        QVERIFY(m_pop3Port > 0);
        QVERIFY(RunMailServerScript({"reset"}));
        QDir(m_dir.path()).mkpath("Symbols");
        QDir(m_dir.path()).mkpath("Languages");
        QVERIFY(WriteSymbolPictures(m_dir.filePath("Symbols"), kSymbolFiles, 90));
        QFile language(m_dir.filePath("Languages/norsk.language"));
        QVERIFY(language.open(QIODevice::WriteOnly));
        language.write(kLanguage);
    }

    void init() { m_messages.clear(); }

    void cleanup()
    {
        m_dialog.reset();
        m_stores.reset();
        QCOMPARE(m_messages, QStringList());
    }

    void answerButtonOnlyForAFriend_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("shown");
        QTest::newRow("friend") << "anna@vimlo.test" << true;
        QTest::newRow("friend, other letter case") << "Anna@Vimlo.TEST" << true;
        QTest::newRow("known, no friend") << "per@vimlo.test" << false;
        QTest::newRow("nobody known") << "ola@elsewhere.test" << false;
    }
    void answerButtonOnlyForAFriend()
    {
        QFETCH(QString, from);
        QFETCH(bool, shown);
        Open(from.toStdString());
        OpenTheLetter();
        QVERIFY(AnswerButton() != nullptr);
        QCOMPARE(AnswerButton()->isVisible(), shown);
        // Without the button Next still leads to the start screen, as it always did.
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Start));
        QVERIFY(m_stores->mailbox.GetAt(0)->IsRead());
    }

    // The answer button: to the compose screen on the writing path with the
    // sender chosen; Back leads back to the letter, and from there to the inbox.
    void answerLeadsToComposeAndBackToTheLetter()
    {
        Open("anna@vimlo.test");
        OpenTheLetter();
        const std::uint32_t letter = m_stores->session.GetCurrentEmail()->GetId();
        Click(AnswerButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        QCOMPARE(Recipient(), std::string("anna@vimlo.test"));
        QVERIFY(m_stores->mailbox.GetAt(0)->IsRead());
        // The writing picture of the third step, the fourth step current.
        QCOMPARE(ShownStepPicture(*m_dialog, 3), vimlo::res::kStep3WritingGrey);
        QCOMPARE(ShownStepPicture(*m_dialog, 4), vimlo::res::kStep4Colour);
        QVERIFY(m_dialog->findChild<CPictureButton*>("back")->isEnabled());

        Click(m_dialog->findChild<CPictureButton*>("back"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        QCOMPARE(m_stores->session.GetCurrentEmail()->GetId(), letter);
        QCOMPARE(ShownStepPicture(*m_dialog, 3), vimlo::res::kStep3ReadingGrey);
        QVERIFY(AnswerButton()->isVisible());
        // Next without the button keeps leading to the start screen.
        Click(m_dialog->findChild<CPictureButton*>("back"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        QTRY_VERIFY_WITH_TIMEOUT(!Inbox()->IsFetching(), 20000);
    }

    // Back from a compose screen reached through the recipient screen still
    // leads to the recipient screen after an answer was given up.
    void writingPathAfterAnAnswerGivenUp()
    {
        Open("anna@vimlo.test");
        OpenTheLetter();
        Click(AnswerButton());
        Click(m_dialog->findChild<CPictureButton*>("back"));
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Start));
        auto* start = static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start));
        ClickPictureRow(start->findChild<CPictureListBox*>("users"), "Bjorn");
        Click(m_dialog->findChild<CPictureButton*>("next"));
        auto* task = static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task));
        ClickPictureRow(task->findChild<CPictureListBox*>("tasks"), "Skrive en ny e-post");
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Recipient));
        auto* recipients = m_dialog->GetScreen(screens::Recipient)->findChild<CPictureListBox*>();
        QVERIFY(recipients != nullptr);
        ClickPictureRow(recipients, 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        Click(m_dialog->findChild<CPictureButton*>("back"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Recipient));
    }

    // The keys: the answer button comes first in the screen's Tab order and
    // takes the focus; Space on it answers. A stranger's letter starts on Next.
    void answerWithTheKeys()
    {
        Open("anna@vimlo.test");
        OpenTheLetter();
        QCOMPARE(QApplication::focusWidget(), AnswerButton());
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), BinButton(screens::Message));
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_dialog->findChild<CPictureButton*>("next"));
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_dialog->findChild<CPictureButton*>("back"));
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), AnswerButton());
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Space);
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        QCOMPARE(Recipient(), std::string("anna@vimlo.test"));
    }
    void noAnswerInTheKeysForAStranger()
    {
        Open("per@vimlo.test");
        OpenTheLetter();
        QCOMPARE(QApplication::focusWidget(), BinButton(screens::Message));
    }

    // Scanning with two switches: the answer button is the screen's first
    // group, and a pick on it answers.
    void answerWithASwitch()
    {
        Open("anna@vimlo.test");
        platform::CAccessSettings settings;
        settings.scanning = true;
        settings.switches = 2;
        settings.pick = platform::ScanSwitch::Space;
        settings.tremorMs = 0;
        m_dialog->AccessSettings() = settings;
        OpenTheLetter();
        QCOMPARE(m_dialog->findChild<CScanner*>(QString(), Qt::FindDirectChildrenOnly)->GetGroup(),
                 AnswerButton());
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Space);
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        QCOMPARE(Recipient(), std::string("anna@vimlo.test"));
    }

    // From the message screen or the inbox, with the pointer: the letter goes
    // into the bin with its sound and leaves the list; in the adult's dialog
    // it is listed with the child, the sender and the date, and restored the
    // mailbox file is byte for byte what it was.
    void throwAwayAndRestore_data()
    {
        QTest::addColumn<int>("from");
        QTest::newRow("message screen") << int(screens::Message);
        QTest::newRow("inbox") << int(screens::Inbox);
    }
    void throwAwayAndRestore()
    {
        QFETCH(int, from);
        Open("per@vimlo.test"); // a stranger's letter can be thrown away too
        const QByteArray stored = ReadAll(m_dir.filePath("emails.vimlo"));
        OpenTheLetter();
        if (from == screens::Inbox)
        {
            Click(m_dialog->findChild<CPictureButton*>("back"));
            QTRY_VERIFY_WITH_TIMEOUT(Inbox()->findChild<CPictureListBox*>("mailList")->isVisible() &&
                                         !Inbox()->IsFetching(),
                                     20000);
            QVERIFY(!BinButton(screens::Inbox)->isVisible());
            ClickPictureRow(Inbox()->findChild<CPictureListBox*>("mailList"), 0);
        }
        QVERIFY(BinButton(from)->isVisible());
        m_sound->events.clear();
        Click(BinButton(from));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        QTRY_COMPARE(m_sound->events.filter("play").value(from == screens::Message ? 1 : 0),
                     QString("play bin.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(
            Inbox()->findChild<CPictureListBox*>("mailList")->isVisible() && !Inbox()->IsFetching(), 20000);
        QCOMPARE(Inbox()->findChild<CPictureListBox*>("mailList")->GetCount(), 0);
        QVERIFY(!BinButton(screens::Inbox)->isVisible());
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        QCOMPARE(m_stores->mailbox.GetCount(), 0);
        QCOMPARE(m_stores->bin.GetCount(), 1);
        QVERIFY(QFile::exists(m_dir.filePath("emails.vimlo.bin")));

        // The adult's bin, as the set-up dialog opens it.
        users::CMailBinDlg bin(m_dialog.get(), *m_stores);
        bin.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bin));
        auto* list = bin.findChild<QListWidget*>("binList");
        auto* restore = bin.findChild<QPushButton*>("restore");
        QVERIFY(list != nullptr && restore != nullptr);
        QCOMPARE(list->count(), 1);
        const QString row = list->item(0)->text();
        QVERIFY2(row.contains("Bjorn") && row.contains("per@vimlo.test") && row.contains("2023"),
                 qPrintable(row));
        QVERIFY(!restore->isEnabled());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QVERIFY(restore->isEnabled());
        QTest::mouseClick(restore, Qt::LeftButton);
        QCOMPARE(m_stores->mailbox.GetCount(), 1);
        QCOMPARE(m_stores->bin.GetCount(), 0);
        QCOMPARE(list->count(), 1); // "Papirkurven er tom."
        QCOMPARE(list->item(0)->flags(), Qt::NoItemFlags);
        // The file as it was, the letter marked read as it was opened.
        {
            QFile expected(m_dir.filePath("expected.vimlo"));
            QVERIFY(expected.open(QIODevice::WriteOnly) && expected.write(stored) == stored.size());
        }
        CStores marked;
        marked.mailbox.SetFileName(m_dir.filePath("expected.vimlo").toStdString());
        marked.mailbox.Load();
        QCOMPARE(marked.mailbox.GetCount(), 1);
        QVERIFY(!marked.mailbox.GetAt(0)->IsRead());
        marked.mailbox.GetAt(0)->SetRead(true);
        marked.mailbox.Save();
        QCOMPARE(ReadAll(m_dir.filePath("emails.vimlo")), ReadAll(m_dir.filePath("expected.vimlo")));
        bin.close();
        // Back in the inbox the letter is there again.
        Click(m_dialog->findChild<CPictureButton*>("back"));
        ClickPictureRow(static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task))
                            ->findChild<CPictureListBox*>("tasks"),
                        "Lese e-post");
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QTRY_VERIFY_WITH_TIMEOUT(
            Inbox()->findChild<CPictureListBox*>("mailList")->isVisible() && !Inbox()->IsFetching(), 20000);
        QCOMPARE(Inbox()->findChild<CPictureListBox*>("mailList")->GetCount(), 1);
    }

    // Emptying asks first: No keeps every letter, Yes deletes them for good.
    void emptyingTheBinAsksFirst()
    {
        Open("anna@vimlo.test");
        OpenTheLetter();
        Click(BinButton(screens::Message));
        QCOMPARE(m_stores->bin.GetCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!Inbox()->IsFetching(), 20000);
        users::CMailBinDlg bin(m_dialog.get(), *m_stores);
        auto* empty = bin.findChild<QPushButton*>("emptyBin");
        QVERIFY(empty != nullptr && empty->isEnabled());
        platform::CPromptScript prompts;
        prompts.AnswerNextQuestion(false);
        QTest::mouseClick(empty, Qt::LeftButton);
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(m_stores->bin.GetCount(), 1);
        prompts.AnswerNextQuestion(true);
        QTest::mouseClick(empty, Qt::LeftButton);
        QCOMPARE(prompts.asked.size(), 2);
        QCOMPARE(prompts.unexpected, 0);
        QCOMPARE(m_stores->bin.GetCount(), 0);
        QVERIFY(!empty->isEnabled());
        QCOMPARE(m_stores->mailbox.GetCount(), 0);
        CStores reloaded;
        reloaded.mailbox.Load();
        reloaded.bin.Load();
        QCOMPARE(reloaded.mailbox.GetCount(), 0);
        QCOMPARE(reloaded.bin.GetCount(), 0);
    }
};

QTEST_MAIN(LetterButtonsTest)
#include "LetterButtonsTest.moc"
