// The whole spoken path with the program's own symbols and languages: Anna,
// who writes bokmål, puts the dog, the cat and the sun on the canvas and hears
// each word as it lands; Bjørn, who reads English, opens her message and
// hears it read aloud in his language.

#include "app/ScreenFactory.h"
#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "screens/compose/ComposeScreen.h"
#include "screens/compose/RecipientScreen.h"
#include "screens/inbox/InboxScreen.h"
#include "screens/send/SendScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include "common/ProgramWindow.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/WindowPointer.h"
#include <QTemporaryDir>

#include <QtTest>

class SpokenMessageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingSpeech* m_speech = nullptr;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;

    QWindow* Window() const { return m_dialog->windowHandle(); }
    CComposeScreen* Compose() const
    {
        return static_cast<CComposeScreen*>(m_dialog->GetScreen(screens::Compose));
    }
    QPoint At(const QWidget* widget, QPoint local) const
    {
        return PointInWindow(m_dialog.get(), widget, local);
    }

    void Click(QAbstractButton* button) { ClickButton(button); }
    // Chooses a row of the screen's picture list and presses Next.
    void ChooseOnScreen(int screen, const QString& row)
    {
        ClickPictureRow(m_dialog->GetScreen(screen)->findChild<CPictureListBox*>(), row);
        Click(m_dialog->findChild<CPictureButton*>("next"));
    }

    // Drags the symbol with this name from the list, turned to its page, onto a place.
    void PlaceSymbol(const char* name, int slot)
    {
        const CSymbol* symbol = m_stores->symbols.FindByName(name);
        QVERIFY(symbol != nullptr);
        QTest::mouseClick(
            Window(), Qt::LeftButton, {},
            At(Compose()->findChild<QListWidget*>("categories")->viewport(),
               Compose()
                   ->findChild<QListWidget*>("categories")
                   ->visualItemRect(
                       Compose()->findChild<QListWidget*>("categories")->item(symbol->GetCategory()))
                   .center()));
        const int item = TurnToSymbol(*Compose(), {symbol->GetCategory(), symbol->GetImage()});
        QVERIFY(item >= 0);
        DragWithPointer(Window(), SymbolListItemPoint(m_dialog.get(), *Compose(), item),
                        CanvasPlacePoint(m_dialog.get(), *Compose(), slot));
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        InstallRecordingSound();
        m_speech = InstallRecordingSpeech();
        // Neither has a reachable server: sending and fetching fail, and say so.
        platform::SetMessageHandler([](const std::string&) {});
        CInboxScreen::SetAnimationInterval(0);
        // The program's own symbols and languages; the stores are written here.
        for (const char* folder : {"Symbols", "Languages", "Sounds"})
            QVERIFY(QFile::link(VIMLO_DATA "/" + QString(folder), m_dir.filePath(folder)));
        QVERIFY(QDir::setCurrent(m_dir.path()));
        CStores stores;
        stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
        auto add = [&](const char* name, const char* language)
        {
            auto user = std::make_unique<CUser>();
            user->SetName(name);
            user->SetEmail(std::string(name) + "@skole.test");
            user->SetLanguage(language);
            user->SetLocal(true, 0);
            user->SetSmtpServer("127.0.0.1:1");
            user->SetPop3Server("127.0.0.1:1");
            return stores.users.Add(std::move(user));
        };
        CUser* anna = add("Anna", "Norsk");
        CUser* bjorn = add("Bjorn", "English");
        anna->AddFriend(bjorn->GetId(), "");
        bjorn->AddFriend(anna->GetId(), "");
        stores.users.Save();

        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, m_dir.path() + "/");
        QVERIFY(ShowMainWindow(*m_dialog));
    }

    void cleanupTestCase()
    {
        m_dialog.reset();
        m_stores.reset();
        platform::SetSpeechEngine(nullptr);
    }

    void annaHearsEachWordAndBjornHearsTheMessageInEnglish()
    {
        ChooseOnScreen(screens::Start, "Anna");
        ChooseOnScreen(screens::Task, "Skrive en ny e-post");
        ChooseOnScreen(screens::Recipient, "Bjorn");
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        QCOMPARE(m_speech->said, (QStringList{"nb: Anna", "nb: Bjorn"}));

        m_speech->Clear();
        PlaceSymbol("natur_dog", 0);
        PlaceSymbol("natur_cat", 1);
        PlaceSymbol("natur_sun", 2);
        QCOMPARE(m_speech->said, (QStringList{"nb: hund", "nb: katt", "nb: sol"}));
        auto* send = static_cast<CSendScreen*>(m_dialog->GetScreen(screens::Send));
        send->SetTickInterval(std::chrono::milliseconds(0));
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Send));
        const std::string line = m_stores->session.GetMessageText();
        QCOMPARE(QString::fromStdString(line), QString("VIMLO: dog cat sun "));
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog->findChild<CPictureButton*>("next")->isEnabled(), 20000);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Start));

        // Her message, as it would have arrived in Bjørn's mailbox.
        auto email = std::make_unique<CEmail>();
        email->SetFrom("Anna@skole.test");
        email->SetTo("Bjorn@skole.test");
        email->SetTime(1704103200);
        email->SetBody(line);
        m_stores->mailbox.Add(std::move(email));

        ChooseOnScreen(screens::Start, "Bjorn");
        ChooseOnScreen(screens::Task, "Lese e-post");
        auto* inbox = static_cast<CInboxScreen*>(m_dialog->GetScreen(screens::Inbox));
        QTRY_VERIFY_WITH_TIMEOUT(
            inbox->findChild<CPictureListBox*>("mailList")->isVisible() && !inbox->IsFetching(), 20000);
        QCOMPARE(inbox->findChild<CPictureListBox*>("mailList")->GetCount(), 1);
        m_speech->Clear();
        ChooseOnScreen(screens::Inbox, "Anna");
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        QCOMPARE(m_speech->said, QStringList{"en: dog cat sun"});
    }
};

int main(int argc, char** argv)
{
    // A screen large enough for the whole main window.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VIMLO_TEST_DATA "/screen.json");
    QApplication app(argc, argv);
    SpokenMessageTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "SpokenMessageTest.moc"
