// The inbox and message screens in the real main window, fetching from the
// real Dovecot: messages put in bjorn's Maildir are fetched once, listed new
// first and shown as symbols; odd senders make no junk profiles; wrong
// passwords, failing saves and the program ending during a fetch lose nothing
// and file nothing twice.

#include "screens/inbox/InboxScreen.h"
#include "mail/Pop3Client.h"
#include "screens/inbox/MessageScreen.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"
#include "app/ScreenFactory.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "app/VimloDlg.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include "ReadingView.h"
#include "common/MailServerInfo.h"
#include "common/ProgramWindow.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/TricklePeer.h"
#include "common/WindowPointer.h"
#include <QElapsedTimer>
#include <QListWidget>
#include <QMutex>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QStringList kSymbolFiles = {"hum_a.bmp", "hum_bo.bmp", "food_f.bmp", "food_g.bmp"};
const QByteArray kLanguage = "Norsk\nhum_a anna\nhum_bo bjarne\nfood_f fisk\nfood_g gulrot\n";
const QByteArray kEnglish = "English\nhum_a ann\nhum_bo bob\nfood_f fish\nfood_g carrot\n";

// What the screen shows of a widget, kept as the screen keeps it: each paint
// takes only the area it was asked to repaint. Compared after each paint
// with the whole widget drawn afresh, it finds anything left behind.
class ShownPixels : public QObject
{
  public:
    explicit ShownPixels(QWidget* widget) : m_widget(widget), m_shown(widget->size(), QImage::Format_RGB32)
    {
        m_widget->render(&m_shown);
        m_widget->installEventFilter(this);
    }

    int paints = 0;
    int leftBehind = 0; // paints after which the screen differed from a fresh drawing
    int wraps = 0;      // times the repainted area jumped back to the left

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_widget || event->type() != QEvent::Paint || m_rendering)
            return false;
        m_rendering = true;
        const QRegion area = static_cast<QPaintEvent*>(event)->region();
        m_widget->render(&m_shown, area.boundingRect().topLeft(), area);
        QImage fresh(m_widget->size(), QImage::Format_RGB32);
        m_widget->render(&fresh);
        ++paints;
        if (fresh != m_shown)
            ++leftBehind;
        const int left = area.boundingRect().left();
        if (left < m_lastLeft - 100)
            ++wraps;
        m_lastLeft = left;
        m_rendering = false;
        return false;
    }

  private:
    QWidget* m_widget;
    QImage m_shown;
    bool m_rendering = false;
    int m_lastLeft = 0;
};

// A POP3 server with one message waiting that answers RETR a byte every two
// seconds: each byte keeps the fetch's step alive.
TricklePeer* TrickledRetrieve()
{
    using namespace std::chrono_literals;
    return new TricklePeer({{"", "+OK ready\r\n"},
                            {"USER", "+OK\r\n"},
                            {"PASS", "+OK Logged in.\r\n"},
                            {"STAT", "+OK 1 200\r\n"},
                            {"UIDL", "-ERR Unknown command\r\n"},
                            {"RETR 1", "+OK\r\n"}},
                           "From: anna@vimlo.test\r\n", 2s);
}

} // namespace

class InboxScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingSound* m_sound = nullptr;
    RecordingSpeech* m_speech = nullptr;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;
    QStringList m_messages; // message boxes shown, in order
    unsigned m_pop3Port = 0;
    QString m_maildir; // bjorn's
    int m_nSerial = 0;

    QString Folder() const { return m_dir.path() + "/"; }
    CInboxScreen* Inbox() const { return static_cast<CInboxScreen*>(m_dialog->GetScreen(screens::Inbox)); }
    CMessageScreen* Message() const
    {
        return static_cast<CMessageScreen*>(m_dialog->GetScreen(screens::Message));
    }

    void ClickRow(CPictureListBox* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    void Click(QAbstractButton* button) { ClickButton(button); }
    int RowOf(CPictureListBox* list, const QString& text) const
    {
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemData(i)->m_strText == text)
                return i;
        return -1;
    }

    // A message waiting in bjorn's Maildir, as Postfix would have delivered it.
    void Deliver(const QString& from, const QString& body)
    {
        DeliverFrom(("From: " + from).toLatin1(), body);
    }
    // The same with the From line as given; none when it is empty.
    void DeliverFrom(const QByteArray& fromLine, const QString& body)
    {
        struct stat owner
        {
        };
        QVERIFY(::stat(QFile::encodeName(m_maildir).constData(), &owner) == 0);
        const QString name =
            QStringLiteral("%1.vimlotest%2.%3").arg(1700000000 + m_nSerial).arg(getpid()).arg(m_nSerial);
        ++m_nSerial;
        const QString temporary = m_maildir + "/tmp/" + name;
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((fromLine.isEmpty() ? QByteArray() : fromLine + "\n") +
                   ("To: <bjorn@vimlo.test>\nDate: Mon, 1 Jan 2024 10:00:00 +0000\n"
                    "Subject: Vimlo mail\n\n" +
                    body + "\n")
                       .toLatin1());
        file.close();
        QVERIFY(::chown(QFile::encodeName(temporary).constData(), owner.st_uid, owner.st_gid) == 0);
        QVERIFY(QFile::rename(temporary, m_maildir + "/new/" + name));
    }
    void ResetMailboxes() { QVERIFY(RunMailServerScript({"reset"})); }
    int Waiting() const
    {
        return QDir(m_maildir + "/new").entryList(QDir::Files).size() +
               QDir(m_maildir + "/cur").entryList(QDir::Files).size();
    }

    void Start()
    {
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, Folder());
        QVERIFY(ShowMainWindow(*m_dialog));
    }
    void Restart()
    {
        m_dialog.reset();
        m_stores.reset();
        Start();
    }

    CUser* Bjorn() const
    {
        return m_stores->users.FindById(
            static_cast<std::uint32_t>(m_stores->users.FindIdByEmail("bjorn@vimlo.test")));
    }

    // From the start screen as Bjorn to the inbox, which starts fetching.
    void GoToInbox()
    {
        auto* start = static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start));
        const int row = RowOf(start->GetList(), "Bjorn");
        QVERIFY(row >= 0);
        ClickRow(start->GetList(), row);
        Click(m_dialog->GetNextButton());
        auto* task = static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task));
        ClickRow(task->GetList(), RowOf(task->GetList(), "Lese e-post"));
        Click(m_dialog->GetNextButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
    }
    // Back to the task screen and in again: a new fetch.
    void FetchAgain()
    {
        Click(m_dialog->GetBackButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Task));
        auto* task = static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task));
        ClickRow(task->GetList(), RowOf(task->GetList(), "Lese e-post"));
        Click(m_dialog->GetNextButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
    }
    void WaitForList()
    {
        QTRY_VERIFY_WITH_TIMEOUT(Inbox()->GetList()->isVisible(), 20000);
        QVERIFY(!Inbox()->IsFetching());
    }
    QStringList Listed() const { return ListedRows(*Inbox()); }
    QStringList Bodies() const
    {
        QStringList bodies;
        for (int i = 0; i < m_stores->mailbox.GetCount(); ++i)
            bodies << QString::fromStdString(m_stores->mailbox.GetAt(i)->GetBody()).trimmed();
        return bodies;
    }
    // The symbols on the message screen, by name.
    QStringList ShownSymbols() const { return ShownSymbolNames(*Message(), m_stores->symbols); }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        m_sound = InstallRecordingSound();
        m_speech = InstallRecordingSpeech();
        platform::SetMessageHandler([this](const std::string& text)
                                    { m_messages << platform::FromCp1252(text); });
        CInboxScreen::SetAnimationInterval(0);

        const std::optional<MailServerInfo> info = ReadMailServerInfo();
        QVERIFY2(info, "tests/mailserver/mailserver.sh info failed");
        m_pop3Port = info->Port("POP3_PORT");
        m_maildir = info->Value("MAILDIR_BASE") + "/bjorn";
        QVERIFY(m_pop3Port > 0 && !m_maildir.isEmpty());

        QDir(m_dir.path()).mkpath("Symbols");
        QDir(m_dir.path()).mkpath("Languages");
        QVERIFY(WriteSymbolPictures(m_dir.filePath("Symbols"), kSymbolFiles, 60));
        QImage anna(80, 80, QImage::Format_RGB32);
        anna.fill(QColor(250, 200, 40));
        QVERIFY(anna.save(m_dir.filePath("anna.bmp")));
        QFile language(m_dir.filePath("Languages/norsk.language"));
        QVERIFY(language.open(QIODevice::WriteOnly));
        language.write(kLanguage);
        QFile english(m_dir.filePath("Languages/english.language"));
        QVERIFY(english.open(QIODevice::WriteOnly));
        english.write(kEnglish);
    }

    void init()
    {
        ResetMailboxes();
        QCOMPARE(Waiting(), 0);

        QVERIFY(QDir::setCurrent(m_dir.path()));
        for (const QString& name : QDir(m_dir.path()).entryList({"*.vimlo"}, QDir::Files))
            QFile::remove(m_dir.filePath(name));
        {
            CStores stores;
            stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
            auto add = [&](const char* name, const char* login, const char* path)
            {
                auto user = std::make_unique<CUser>();
                user->SetName(name);
                user->SetEmail(std::string(login) + "@vimlo.test");
                user->SetLanguage("Norsk");
                user->SetLocal(true, 0);
                user->SetLogin(login);
                user->SetPassword(std::string(login) + "-pass");
                user->SetPop3Server("pop3://127.0.0.1:" + std::to_string(m_pop3Port));
                user->SetPath(path);
                return stores.users.Add(std::move(user));
            };
            CUser* bjorn = add("Bjorn", "bjorn", "");
            CUser* anna = add("Anna", "anna", "anna.bmp"); // in the program folder: stored relative
            bjorn->AddFriend(anna->GetId(), "");
            stores.users.Save();
        }
        m_messages.clear();
        Start();
        m_sound->events.clear();
        m_speech->Clear();
    }

    void cleanup()
    {
        m_dialog.reset();
        m_stores.reset();
    }

    // No message left behind for the tests that come after.
    void cleanupTestCase() { ResetMailboxes(); }

    void fetchListsNewFirstAndShowsTheSymbols()
    {
        Deliver("anna@vimlo.test", "VIMLO: fisk anna gulrot ");
        Deliver("anna@vimlo.test", "Hei! VIMLO: bjarne bjarne ");
        GoToInbox();
        QVERIFY(!m_dialog->GetBackButton()->isEnabled());
        QVERIFY(!m_dialog->GetNextButton()->isEnabled());
        WaitForList();
        QVERIFY(m_messages.isEmpty());
        const qsizetype played = m_sound->events.indexOf("play get.wav");
        QVERIFY(played > 0);
        QCOMPARE(m_sound->events.at(played - 1), QString("stop"));
        QCOMPARE(Waiting(), 0);
        QCOMPARE(Bodies(), QStringList({"VIMLO: fisk anna gulrot", "Hei! VIMLO: bjarne bjarne"}));
        QCOMPARE(Listed(), QStringList({"0Ny! Anna", "0Ny! Anna"}));
        CPictureListBox* list = Inbox()->GetList();
        QVERIFY(!list->GetItemData(0)->m_dcPicture.isNull());
        QCOMPARE(list->GetItemData(0)->m_dcPicture.toImage().pixelColor(50, 50), QColor(250, 200, 40));
        QVERIFY(QRegularExpression("^[A-Z][a-z]+day, [A-Z][a-z]+ \\d\\d, \\d{4} - \\d\\d:\\d\\d$")
                    .match(list->GetItemData(0)->m_strDetail)
                    .hasMatch());
        QVERIFY(m_dialog->GetBackButton()->isEnabled());
        QVERIFY(!m_dialog->GetNextButton()->isEnabled());

        // The first message, on the message screen: its symbols in order.
        const int first = RowOf(list, "Anna");
        ClickRow(list, first);
        QVERIFY(m_dialog->GetNextButton()->isEnabled());
        const std::uint32_t firstId = static_cast<std::uint32_t>(list->GetItemData(first)->m_nItemId);
        Click(m_dialog->GetNextButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        QCOMPARE(m_stores->session.GetCurrentEmail()->GetId(), firstId);
        const QString body = QString::fromStdString(m_stores->session.GetCurrentEmail()->GetBody()).trimmed();
        QCOMPARE(ShownSymbols(), body.endsWith("gulrot") ? QStringList({"food_f", "hum_a", "food_g"})
                                                         : QStringList({"hum_bo", "hum_bo"}));
        QCOMPARE(Message()->GetBodyText().trimmed(), body);

        // Back: fetched again, the opened one now read, after the new one.
        Click(m_dialog->GetBackButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        WaitForList();
        QCOMPARE(Listed(), QStringList({"0Ny! Anna", "Lest Anna"}));
        QCOMPARE(m_stores->mailbox.GetCount(), 2);

        // Back leads to the task screen.
        Click(m_dialog->GetBackButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Task));
    }

    // A server that does not answer keeps the envelope going round: each
    // time it starts a new pass, the place it left is painted over.
    void envelopeLeavesNothingBehind()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        CUser* bjorn = m_stores->users.FindById(
            static_cast<std::uint32_t>(m_stores->users.FindIdByEmail("bjorn@vimlo.test")));
        QVERIFY(bjorn != nullptr);
        bjorn->SetPop3Server("pop3://127.0.0.1:" + std::to_string(silent.serverPort()));
        GoToInbox();
        QVERIFY(Inbox()->IsFetching());
        ShownPixels shown(Inbox());
        QTRY_VERIFY_WITH_TIMEOUT(shown.wraps >= 2, 20000);
        QVERIFY(shown.paints > shown.wraps);
        QCOMPARE(shown.leftBehind, 0);

        // The server goes away: the fetch ends with its box.
        QTcpSocket* connection = silent.nextPendingConnection();
        QVERIFY(connection != nullptr);
        connection->abort();
        WaitForList();
        QCOMPARE(m_messages.size(), 1);
    }

    void forwardFromTheMessageLeadsToTheStart()
    {
        Deliver("anna@vimlo.test", "VIMLO: gulrot ");
        GoToInbox();
        WaitForList();
        ClickRow(Inbox()->GetList(), 0);
        Click(m_dialog->GetNextButton());
        QCOMPARE(ShownSymbols(), QStringList({"food_g"}));
        Click(m_dialog->GetNextButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Start));
        QVERIFY(m_stores->mailbox.GetAt(0)->IsRead());
    }

    // E-mails already in the mailbox (as after a restart: no symbol ids yet),
    // one of them for another reader.
    // The words are read aloud in the reader's language as the message opens.
    void messageScreenShowsTheSymbolsInOrder_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("reader"); // Bjorn's language
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QString>("said");
        QTest::newRow("three words") << "VIMLO: gulrot anna fisk \r\n"
                                     << QByteArray("Norsk") << QStringList{"food_g", "hum_a", "food_f"}
                                     << "nb: gulrot anna fisk";
        QTest::newRow("one symbol three times")
            << "VIMLO: fisk fisk fisk" << QByteArray("Norsk") << QStringList{"food_f", "food_f", "food_f"}
            << "nb: fisk fisk fisk";
        QTest::newRow("no symbol line") << "Hei Bjorn!\r\n" << QByteArray("Norsk") << QStringList{} << "";
        QTest::newRow("capitals and an unknown word") << "VIMLO: ANNA ukjent Fisk " << QByteArray("Norsk")
                                                      << QStringList{"hum_a", "food_f"} << "nb: anna fisk";
        QTest::newRow("an English reader")
            << "VIMLO: carrot ann fish " << QByteArray("English") << QStringList{"food_g", "hum_a", "food_f"}
            << "en: carrot ann fish";
    }

    void messageScreenShowsTheSymbolsInOrder()
    {
        QFETCH(QString, body);
        QFETCH(QByteArray, reader);
        QFETCH(QStringList, symbols);
        QFETCH(QString, said);
        const std::int64_t bjorn = m_stores->users.FindIdByEmail("bjorn@vimlo.test");
        QVERIFY(bjorn >= 0);
        m_stores->users.FindById(static_cast<std::uint32_t>(bjorn))->SetLanguage(reader.toStdString());
        for (const char* to : {"anna@vimlo.test", "bjorn@vimlo.test"})
        {
            auto email = std::make_unique<CEmail>();
            email->SetTo(to);
            email->SetFrom("anna@vimlo.test");
            email->SetTime(1704103200);
            email->SetBody(body.toStdString());
            m_stores->mailbox.Add(std::move(email));
        }
        GoToInbox();
        WaitForList();
        QCOMPARE(Listed(), QStringList({"0Ny! Anna"}));
        ClickRow(Inbox()->GetList(), 0);
        m_speech->Clear();
        Click(m_dialog->GetNextButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        QCOMPARE(m_stores->session.GetCurrentEmail()->GetTo(), std::string("bjorn@vimlo.test"));
        QCOMPARE(ShownSymbols(), symbols);
        const QStringList heard = said.isEmpty() ? QStringList{} : QStringList{said};
        QCOMPARE(m_speech->said, heard);

        // Both persons drawn: Anna's picture fills the sender's place.
        const QImage shown = Message()->grab().toImage();
        QCOMPARE(shown.pixelColor(Message()->GetSenderRect().center()), QColor(250, 200, 40));

        // A click on a symbol says its word again; on the sender's picture, her name.
        const QString voice = reader == "English" ? "en" : "nb";
        m_speech->Clear();
        QListWidget* list = Message()->GetSymbolList();
        for (int i = list->count() - 1; i >= 0; --i)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(i)).center());
        QTest::mouseClick(Message(), Qt::LeftButton, {}, Message()->GetSenderRect().center());
        QStringList clicked;
        const QStringList words = said.section(": ", 1).split(' ', Qt::SkipEmptyParts);
        for (auto word = words.rbegin(); word != words.rend(); ++word)
            clicked << voice + ": " + *word;
        clicked << voice + ": Anna";
        QCOMPARE(m_speech->said, clicked);

        // Leaving stops the reading. Shown again, the symbols are not decoded
        // twice, and are read again.
        m_speech->Clear();
        Click(m_dialog->GetBackButton());
        QVERIFY(m_speech->stops > 0);
        WaitForList();
        ClickRow(Inbox()->GetList(), 0);
        m_speech->Clear();
        Click(m_dialog->GetNextButton());
        QCOMPARE(ShownSymbols(), symbols);
        QCOMPARE(m_speech->said, heard);
    }

    void unknownSenderGetsExactlyOneProfile()
    {
        Deliver("carl@vimlo.test", "VIMLO: fisk ");
        Deliver("carl@vimlo.test", "VIMLO: anna ");
        const int usersBefore = m_stores->users.GetCount();
        GoToInbox();
        WaitForList();
        QCOMPARE(m_stores->users.GetCount(), usersBefore + 1);
        const std::int64_t id = m_stores->users.FindIdByEmail("carl@vimlo.test");
        QVERIFY(id >= 0);
        const CUser* carl = m_stores->users.FindById(static_cast<std::uint32_t>(id));
        QCOMPARE(carl->GetName(), std::string("carl@vimlo.test"));
        QCOMPARE(carl->GetLanguage(), std::string("Norsk"));
        QVERIFY(!carl->IsLocal());
        QVERIFY(!Bjorn()->IsFriend(carl->GetId()));
        QCOMPARE(Listed(), QStringList({"0Ny! carl@vimlo.test", "0Ny! carl@vimlo.test"}));

        // Kept on disk, and shown with the unknown picture and the address.
        Restart();
        QCOMPARE(m_stores->users.GetCount(), usersBefore + 1);
        GoToInbox();
        WaitForList();
        QCOMPARE(m_stores->users.GetCount(), usersBefore + 1);
        ClickRow(Inbox()->GetList(), 0);
        Click(m_dialog->GetNextButton());
        QCOMPARE(ShownSymbols().size(), 1);
    }

    // Odd From lines on real mail. Only a usable address that nobody has
    // makes a profile; mail without one is listed as "Ukjent", with the
    // unknown picture, and a known address in other letter case is that user.
    void sendersOfReceivedMail_data()
    {
        QTest::addColumn<QByteArray>("fromLine"); // empty: none
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("newProfile");
        QTest::addColumn<bool>("unknownPicture");
        QTest::newRow("no From line") << QByteArray() << "0Ny! Ukjent" << false << true;
        QTest::newRow("malformed") << QByteArray("From: <<") << "0Ny! Ukjent" << false << true;
        QTest::newRow("known address in capitals")
            << QByteArray("From: ANNA@VIMLO.TEST") << "0Ny! Anna" << false << false;
        QTest::newRow("From line of 10,000 characters")
            << "From: " + QByteArray(10000 - 6 - 11, 'x') + "@vimlo.test"
            << "0Ny! Ukjent" << false << true;
        QTest::newRow("new sender with a display name")
            << QByteArray("From: Carl <carl@vimlo.test>") << "0Ny! carl@vimlo.test" << true << true;
        QTest::newRow("display name with Norwegian letters") << QByteArray("From: \xC5se \xD8"
                                                                           "deg\xE5rd <ase@vimlo.test>")
                                                             << "0Ny! ase@vimlo.test" << true << true;
    }

    void sendersOfReceivedMail()
    {
        QFETCH(QByteArray, fromLine);
        QFETCH(QString, listed);
        QFETCH(bool, newProfile);
        QFETCH(bool, unknownPicture);
        QImage unknown(100, 100, QImage::Format_RGB32);
        unknown.fill(QColor(20, 160, 90));
        QVERIFY(unknown.save(m_dir.filePath("unknown.bmp")));
        const int usersBefore = m_stores->users.GetCount();

        DeliverFrom(fromLine, "VIMLO: fisk ");
        GoToInbox();
        WaitForList();
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(Waiting(), 0);
        QCOMPARE(Listed(), QStringList{listed});
        const QColor picture = Inbox()->GetList()->GetItemData(0)->m_dcPicture.toImage().pixelColor(50, 50);
        QCOMPARE(picture, unknownPicture ? QColor(20, 160, 90) : QColor(250, 200, 40));
        QCOMPARE(m_stores->users.GetCount(), usersBefore + (newProfile ? 1 : 0));
        if (newProfile)
        {
            const CUser* sender = m_stores->users.GetAt(usersBefore);
            QCOMPARE(sender->GetName(), sender->GetEmail());
            QCOMPARE(QString::fromStdString(sender->GetEmail()), listed.section(' ', 1));
        }

        // After a restart: the same, and the message opens with its symbol.
        Restart();
        QCOMPARE(m_stores->users.GetCount(), usersBefore + (newProfile ? 1 : 0));
        GoToInbox();
        WaitForList();
        QCOMPARE(Listed(), QStringList{listed});
        ClickRow(Inbox()->GetList(), 0);
        Click(m_dialog->GetNextButton());
        QCOMPARE(ShownSymbols(), QStringList({"food_f"}));
    }

    // Addresses match whatever their letter case: the reader's mail is listed
    // and its sender found on the message screen.
    void addressesMatchInAnyLetterCase()
    {
        auto email = std::make_unique<CEmail>();
        email->SetTo("Bjorn@Vimlo.Test");
        email->SetFrom("ANNA@vimlo.test");
        email->SetTime(1704103200);
        email->SetBody("VIMLO: anna ");
        m_stores->mailbox.Add(std::move(email));
        GoToInbox();
        WaitForList();
        QCOMPARE(Listed(), QStringList({"0Ny! Anna"}));
        ClickRow(Inbox()->GetList(), 0);
        Click(m_dialog->GetNextButton());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        const QImage shown = Message()->grab().toImage();
        QCOMPARE(shown.pixelColor(Message()->GetSenderRect().center()), QColor(250, 200, 40));
    }

    void threeWaitingMessagesComeInOrder()
    {
        for (const char* body : {"VIMLO: anna ", "VIMLO: bjarne ", "VIMLO: fisk "})
            Deliver("anna@vimlo.test", body);
        GoToInbox();
        WaitForList();
        QCOMPARE(Bodies(), QStringList({"VIMLO: anna", "VIMLO: bjarne", "VIMLO: fisk"}));
        QCOMPARE(Inbox()->GetList()->GetCount(), 3);
        QCOMPARE(Waiting(), 0);
        // The next fetch finds nothing and files nothing again.
        FetchAgain();
        WaitForList();
        QCOMPARE(m_stores->mailbox.GetCount(), 3);
    }

    void wrongPasswordStillListsEarlierMail()
    {
        Deliver("anna@vimlo.test", "VIMLO: anna ");
        GoToInbox();
        WaitForList();
        QCOMPARE(Inbox()->GetList()->GetCount(), 1);

        Deliver("anna@vimlo.test", "VIMLO: fisk ");
        Bjorn()->SetPassword("not-the-password");
        FetchAgain();
        WaitForList();
        // One box, in Norwegian, with the server's own words in it.
        QCOMPARE(m_messages,
                 QStringList({platform::FromCp1252(MailFailureText(
                     MailTask::Fetch, {MailErrorKind::Login, "Invalid username/password combination"}))}));
        QCOMPARE(Listed(), QStringList({"0Ny! Anna"}));
        QCOMPARE(Waiting(), 1);
    }

    void readStateSurvivesARestart()
    {
        Deliver("anna@vimlo.test", "VIMLO: anna ");
        Deliver("anna@vimlo.test", "VIMLO: fisk ");
        GoToInbox();
        WaitForList();
        const int row = 0;
        const std::uint32_t opened =
            static_cast<std::uint32_t>(Inbox()->GetList()->GetItemData(row)->m_nItemId);
        ClickRow(Inbox()->GetList(), row);
        Click(m_dialog->GetNextButton());
        Click(m_dialog->GetNextButton()); // forward to the start screen: no fetch after it

        Restart();
        QCOMPARE(m_stores->mailbox.GetCount(), 2);
        for (int i = 0; i < 2; ++i)
        {
            const CEmail* email = m_stores->mailbox.GetAt(i);
            QCOMPARE(email->IsRead(), email->GetId() == opened);
        }
        GoToInbox();
        WaitForList();
        QCOMPARE(Listed(), QStringList({"0Ny! Anna", "Lest Anna"}));
    }

    void failingSaveLeavesTheMessagesOnTheServer()
    {
        Deliver("anna@vimlo.test", "VIMLO: anna ");
        Deliver("anna@vimlo.test", "VIMLO: fisk ");
        // A file in the way of the mailbox's folder: the save must fail.
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const std::string good = m_stores->mailbox.GetFileName();
        m_stores->mailbox.SetFileName(m_dir.filePath("blocker/emails.vimlo").toStdString());
        GoToInbox();
        WaitForList();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith(platform::FromCp1252(kMailNotSaved)));
        QCOMPARE(m_stores->mailbox.GetCount(), 0);
        QCOMPARE(Inbox()->GetList()->GetCount(), 0);
        QCOMPARE(Waiting(), 2);

        // Once the mailbox can be written, the next fetch files each one once.
        m_stores->mailbox.SetFileName(good);
        FetchAgain();
        WaitForList();
        QCOMPARE(Bodies(), QStringList({"VIMLO: anna", "VIMLO: fisk"}));
        QCOMPARE(Waiting(), 0);
        QFile::remove(m_dir.filePath("blocker"));
    }

    // The program ends while a server trickles its answer to RETR. The
    // window thread stayed free while the fetch ran (its timers went on), and
    // the stop ends the fetch within a short bound, where the old stop waited
    // for the message to end, which it never does.
    void endingTheProgramStopsATrickledFetch()
    {
        std::unique_ptr<TricklePeer> peer(TrickledRetrieve());
        Bjorn()->SetPop3Server("pop3://127.0.0.1:" + std::to_string(peer->Port()));
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start();
        GoToInbox();
        QTRY_VERIFY_WITH_TIMEOUT(peer->IsHolding(), 10000);
        const int ticksBefore = ticks;
        QTRY_VERIFY_WITH_TIMEOUT(peer->BytesTrickled() >= 2, 10000);
        QVERIFY(ticks >= ticksBefore + 20);
        QVERIFY(Inbox()->IsFetching());

        QElapsedTimer clock;
        clock.start();
        m_dialog->Quit();
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!Inbox()->IsFetching());
        QTRY_VERIFY_WITH_TIMEOUT(peer->HungUp(), 5000);
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(m_stores->mailbox.GetCount(), 0);
    }

    // The same trickle ends by itself once the fetch of the message has taken
    // the whole operation limit (made small here; the step limit is longer
    // than the pause between two bytes, so only the operation limit can end it).
    void trickledFetchEndsAtTheOperationLimit()
    {
        using namespace std::chrono_literals;
        std::unique_ptr<TricklePeer> peer(TrickledRetrieve());
        Bjorn()->SetPop3Server("pop3://127.0.0.1:" + std::to_string(peer->Port()));
        Inbox()->SetSocketLimits(platform::SocketLimits{30s, 5s});
        QElapsedTimer clock;
        clock.start();
        GoToInbox();
        WaitForList();
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(peer->BytesTrickled() >= 1);
        QCOMPARE(m_messages.size(), 1);
        const QString notFetched = platform::FromCp1252(MailFailureText(MailTask::Fetch, {MailErrorKind::Socket, ""}));
        QVERIFY2(m_messages[0].startsWith(notFetched), qPrintable(m_messages[0]));
        QCOMPARE(m_stores->mailbox.GetCount(), 0);
        QCOMPARE(Listed(), QStringList());
    }

    void endingTheProgramDuringAFetchLosesNothing()
    {
        constexpr int kCount = 200;
        for (int i = 0; i < kCount; ++i)
            Deliver("anna@vimlo.test", QStringLiteral("VIMLO: anna %1").arg(i));
        GoToInbox();
        QTRY_VERIFY_WITH_TIMEOUT(m_sound->events.contains("play get.wav"), 20000);
        m_dialog->Quit();
        QVERIFY(!Inbox()->IsFetching());
        const int taken = m_stores->mailbox.GetCount();

        // What was taken is on disk once; the rest is still on the server.
        m_dialog.reset();
        m_stores.reset();
        CStores stores;
        stores.mailbox.SetFileName(m_dir.filePath("emails.vimlo").toStdString());
        stores.mailbox.Load();
        QCOMPARE(stores.mailbox.GetCount(), taken);
        QCOMPARE(Waiting(), kCount - taken);
        for (int i = 0; i < taken; ++i)
            QCOMPARE(QString::fromStdString(stores.mailbox.GetAt(i)->GetBody()).trimmed(),
                     QStringLiteral("VIMLO: anna %1").arg(i));
    }
};

QTEST_MAIN(InboxScreenTest)
#include "InboxScreenTest.moc"
