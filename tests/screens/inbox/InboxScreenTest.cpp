// The inbox and message screens in the real main window, fetching from the
// real Dovecot: messages put in bjorn's Maildir are fetched once, listed by
// the dates they were written and shown as symbols; odd senders make no junk profiles; wrong
// passwords, failing saves and the program ending during a fetch lose nothing
// and file nothing twice. Mail from strangers waits for an adult, across
// restarts and fetches, until it is let through or deleted in the adult's
// dialog.

#include "screens/inbox/InboxScreen.h"
#include "app/ScreenFactory.h"
#include "app/VimloDlg.h"
#include "mail/MailProviders.h"
#include "mail/Pop3Client.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"
#include "platform/settings/HeldMailSetting.h"
#include "platform/settings/MailAccountSettings.h"
#include "resources/ResourceIds.h"
#include "screens/inbox/MailDate.h"
#include "screens/inbox/MessageScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "users/HeldMailDlg.h"
#include "users/UserSetupDlg.h"
#include "widgets/ChoiceButton.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include "ReadingView.h"
#include "common/MailServerInfo.h"
#include "common/ProgramWindow.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/TricklePeer.h"
#include "common/WindowPointer.h"
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QtTest>
#include <algorithm>
#include <functional>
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
                            {"CAPA", "-ERR Unknown command\r\n"},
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
    unsigned m_smtpPort = 0;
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
    void DeliverFrom(const QByteArray& fromLine, const QString& body,
                     const QByteArray& dateLine = "Date: Mon, 1 Jan 2024 10:00:00 +0000")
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
        file.write((fromLine.isEmpty() ? QByteArray() : fromLine + "\n") + "To: <bjorn@vimlo.test>\n" +
                   dateLine + ("\nSubject: Vimlo mail\n\n" + body + "\n").toLatin1());
        file.close();
        QVERIFY(::chown(QFile::encodeName(temporary).constData(), owner.st_uid, owner.st_gid) == 0);
        QVERIFY(QFile::rename(temporary, m_maildir + "/new/" + name));
    }
    // A message to bjorn through the real Postfix, in a plain SMTP
    // conversation: `header` holds the From line, if any.
    void SendThroughPostfix(const QByteArray& envelopeFrom, const QByteArray& header, const QByteArray& body)
    {
        QTcpSocket smtp;
        smtp.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_smtpPort));
        QVERIFY(smtp.waitForConnected(10000));
        // The code of the last line of the server's reply.
        const auto reply = [&smtp]() -> QByteArray
        {
            for (;;)
            {
                if (!smtp.canReadLine() && !smtp.waitForReadyRead(10000))
                    return "none";
                while (smtp.canReadLine())
                {
                    const QByteArray line = smtp.readLine();
                    if (line.size() >= 4 && line[3] != '-')
                        return line.left(3);
                }
            }
        };
        QCOMPARE(reply(), QByteArray("220"));
        const std::pair<QByteArray, QByteArray> steps[] = {{"HELO vimlo.test", "250"},
                                                           {"MAIL FROM:<" + envelopeFrom + ">", "250"},
                                                           {"RCPT TO:<bjorn@vimlo.test>", "250"},
                                                           {"DATA", "354"}};
        for (const auto& [command, code] : steps)
        {
            smtp.write(command + "\r\n");
            QCOMPARE(reply(), code);
        }
        smtp.write(header + "To: <bjorn@vimlo.test>\r\nSubject: Vimlo mail\r\n\r\n" + body + "\r\n.\r\n");
        QCOMPARE(reply(), QByteArray("250"));
        smtp.write("QUIT\r\n");
        QCOMPARE(reply(), QByteArray("221"));
    }
    void HoldStrangers(bool hold) { platform::SaveHoldStrangers(platform::HeldMailSettingPath(), hold); }
    // The senders of the held mail, sorted.
    QStringList HeldFrom() const
    {
        QStringList from;
        for (int i = 0; i < m_stores->held.GetCount(); ++i)
            from << QString::fromStdString(m_stores->held.GetAt(i)->GetFrom());
        from.sort();
        return from;
    }
    QByteArray FileBytes(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The rows of the held-mail dialog, top to bottom.
    static QList<QFrame*> HeldRows(const users::CHeldMailDlg* dialog)
    {
        QList<QFrame*> rows = dialog->findChildren<QFrame*>(QRegularExpression("^held\\d+$"));
        rows.removeIf([](const QFrame* row) { return !row->isVisible(); });
        std::sort(rows.begin(), rows.end(), [](QFrame* a, QFrame* b) { return a->y() < b->y(); });
        return rows;
    }
    // The row of the held-mail dialog from `from` with `symbols` symbols.
    static QFrame* HeldRowOf(const users::CHeldMailDlg* dialog, const QString& from, int symbols)
    {
        for (QFrame* row : HeldRows(dialog))
        {
            const QPixmap strip = row->findChild<QLabel*>("symbols")->pixmap();
            const int shown = strip.isNull() ? 0 : strip.width() / (users::CHeldMailDlg::kSymbolSize + 4);
            if (row->findChild<QLabel*>("about")->text().contains("Fra: " + from + "\n") && shown == symbols)
                return row;
        }
        return nullptr;
    }
    static void ClickInRow(users::CHeldMailDlg* dialog, QFrame* row, const char* button)
    {
        QVERIFY(row != nullptr);
        auto* pushButton = row->findChild<QPushButton*>(button);
        QVERIFY(pushButton != nullptr);
        dialog->findChild<QScrollArea*>("heldList")->ensureWidgetVisible(pushButton);
        ClickButton(pushButton);
    }
    void ResetMailboxes() { QVERIFY(RunMailServerScript({"reset"})); }
    int Waiting() const
    {
        return static_cast<int>(QDir(m_maildir + "/new").entryList(QDir::Files).size() +
                                QDir(m_maildir + "/cur").entryList(QDir::Files).size());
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
        const int row = RowOf(start->findChild<CPictureListBox*>("users"), "Bjorn");
        QVERIFY(row >= 0);
        ClickRow(start->findChild<CPictureListBox*>("users"), row);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        auto* task = static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task));
        ClickRow(task->findChild<CPictureListBox*>("tasks"),
                 RowOf(task->findChild<CPictureListBox*>("tasks"), "Lese e-post"));
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
    }
    // Back to the task screen and in again: a new fetch.
    void FetchAgain()
    {
        Click(m_dialog->findChild<CPictureButton*>("back"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Task));
        auto* task = static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task));
        ClickRow(task->findChild<CPictureListBox*>("tasks"),
                 RowOf(task->findChild<CPictureListBox*>("tasks"), "Lese e-post"));
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
    }
    // Whether the first of the friends' pictures, the one that lists all
    // letters, shows the bitmap `id`, as a button of its own with that
    // picture draws it.
    bool FirstPictureShows(int id) const
    {
        auto* shown = Inbox()->findChild<CChoiceButton*>("allLetters");
        if (shown == nullptr || !shown->isVisible())
            return false;
        CChoiceButton expected;
        expected.setCheckable(true);
        expected.setChecked(shown->isChecked());
        expected.SetPicture(platform::LoadResourceBitmap(id));
        expected.SetName(QStringLiteral("Alle"));
        expected.resize(shown->size());
        // The picture above the name: the name's font is the screen's.
        const QRect picture(0, 0, shown->width(), shown->height() - CChoiceButton::kNameHeight);
        const auto pixels = [&picture](QWidget& button)
        { return button.grab().toImage().copy(picture).convertToFormat(QImage::Format_RGB32); };
        return pixels(*shown) == pixels(expected);
    }
    void WaitForList()
    {
        QTRY_VERIFY_WITH_TIMEOUT(Inbox()->findChild<CPictureListBox*>("mailList")->isVisible(), 20000);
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

        QString missing;
        const std::optional<MailServerInfo> info = ReadyMailServers({"POP3_PORT", "SMTP_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_pop3Port = info->Port("POP3_PORT");
        m_smtpPort = info->Port("SMTP_PORT");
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
        for (const QString& name :
             QDir(m_dir.path())
                 .entryList({"*.vimlo", "*.vimlo.held", "*.vimlo.uidl", "*.vimlo.messages"}, QDir::Files))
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
        // The tests of what the fetch files take mail from anyone, as a
        // family that does not hold mail from strangers does; those of held
        // mail turn it on.
        platform::SaveHoldStrangers(platform::HeldMailSettingPath(), false);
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

    void fetchListsAndShowsTheSymbols()
    {
        Deliver("anna@vimlo.test", "VIMLO: fisk anna gulrot ");
        Deliver("anna@vimlo.test", "Hei! VIMLO: bjarne bjarne ");
        GoToInbox();
        QVERIFY(!m_dialog->findChild<CPictureButton*>("back")->isEnabled());
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        WaitForList();
        QVERIFY(m_messages.isEmpty());
        const qsizetype played = m_sound->events.indexOf("play get.wav");
        QVERIFY(played > 0);
        QCOMPARE(m_sound->events.at(played - 1), QString("stop"));
        QCOMPARE(Waiting(), 0);
        QCOMPARE(Bodies(), QStringList({"VIMLO: fisk anna gulrot", "Hei! VIMLO: bjarne bjarne"}));
        QCOMPARE(Listed(), QStringList({"0Ny! Anna", "0Ny! Anna"}));
        CPictureListBox* list = Inbox()->findChild<CPictureListBox*>("mailList");
        QVERIFY(!list->GetItemData(0)->m_dcPicture.isNull());
        QCOMPARE(list->GetItemData(0)->m_dcPicture.toImage().pixelColor(50, 50), QColor(250, 200, 40));
        QVERIFY(QRegularExpression("^[A-Z][a-z]+day, [A-Z][a-z]+ \\d\\d, \\d{4} - \\d\\d:\\d\\d$")
                    .match(list->GetItemData(0)->m_strDetail)
                    .hasMatch());
        QVERIFY(m_dialog->findChild<CPictureButton*>("back")->isEnabled());
        QVERIFY(!m_dialog->findChild<CPictureButton*>("next")->isEnabled());

        // The first message, on the message screen: its symbols in order.
        const int first = RowOf(list, "Anna");
        ClickRow(list, first);
        QVERIFY(m_dialog->findChild<CPictureButton*>("next")->isEnabled());
        const std::uint32_t firstId = static_cast<std::uint32_t>(list->GetItemData(first)->m_nItemId);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        QCOMPARE(m_stores->session.GetCurrentEmail()->GetId(), firstId);
        const QString body = QString::fromStdString(m_stores->session.GetCurrentEmail()->GetBody()).trimmed();
        QCOMPARE(ShownSymbols(), body.endsWith("gulrot") ? QStringList({"food_f", "hum_a", "food_g"})
                                                         : QStringList({"hum_bo", "hum_bo"}));

        // Back: fetched again, the opened one now read, in the place it had:
        // reading a letter moves no row.
        Click(m_dialog->findChild<CPictureButton*>("back"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        WaitForList();
        QCOMPARE(first, 0);
        QCOMPARE(Listed(), QStringList({"Lest Anna", "0Ny! Anna"}));
        QCOMPARE(static_cast<std::uint32_t>(list->GetItemData(first)->m_nItemId), firstId);
        QCOMPARE(m_stores->mailbox.GetCount(), 2);

        // Back leads to the task screen.
        Click(m_dialog->findChild<CPictureButton*>("back"));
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

        // The server goes away: the fetch ends, and the adult is told.
        QTcpSocket* connection = silent.nextPendingConnection();
        QVERIFY(connection != nullptr);
        connection->abort();
        WaitForList();
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(m_stores->adultMessages.GetCount(), 1);
    }

    void forwardFromTheMessageLeadsToTheStart()
    {
        Deliver("anna@vimlo.test", "VIMLO: gulrot ");
        GoToInbox();
        WaitForList();
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(ShownSymbols(), QStringList({"food_g"}));
        Click(m_dialog->findChild<CPictureButton*>("next"));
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
        QTest::addColumn<QString>("said");    // the whole letter, as it opens
        QTest::addColumn<QString>("clicked"); // the symbols' words, clicked one by one
        QTest::newRow("three words") << "VIMLO: gulrot anna fisk \r\n"
                                     << QByteArray("Norsk") << QStringList{"food_g", "hum_a", "food_f"}
                                     << "nb: gulrot anna fisk"
                                     << "gulrot anna fisk";
        QTest::newRow("one symbol three times")
            << "VIMLO: fisk fisk fisk" << QByteArray("Norsk") << QStringList{"food_f", "food_f", "food_f"}
            << "nb: fisk fisk fisk"
            << "fisk fisk fisk";
        // Words that show no picture are read aloud all the same.
        QTest::newRow("no symbol line") << "Hei Bjorn!\r\n"
                                        << QByteArray("Norsk") << QStringList{} << "nb: Hei Bjorn"
                                        << "";
        QTest::newRow("capitals and an unknown word")
            << "VIMLO: ANNA ukjent Fisk " << QByteArray("Norsk") << QStringList{"hum_a", "food_f"}
            << "nb: anna ukjent fisk"
            << "anna fisk";
        QTest::newRow("an English reader")
            << "VIMLO: carrot ann fish " << QByteArray("English") << QStringList{"food_g", "hum_a", "food_f"}
            << "en: carrot ann fish"
            << "carrot ann fish";
    }

    void messageScreenShowsTheSymbolsInOrder()
    {
        QFETCH(QString, body);
        QFETCH(QByteArray, reader);
        QFETCH(QStringList, symbols);
        QFETCH(QString, said);
        QFETCH(QString, clicked);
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
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), 0);
        m_speech->Clear();
        Click(m_dialog->findChild<CPictureButton*>("next"));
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
        QListWidget* list = Message()->findChild<QListWidget*>("symbols");
        for (int i = list->count() - 1; i >= 0; --i)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(i)).center());
        QTest::mouseClick(Message(), Qt::LeftButton, {}, Message()->GetSenderRect().center());
        QStringList heardClicks;
        const QStringList words = clicked.split(' ', Qt::SkipEmptyParts);
        for (auto word = words.rbegin(); word != words.rend(); ++word)
            heardClicks << voice + ": " + *word;
        heardClicks << voice + ": Anna";
        QCOMPARE(m_speech->said, heardClicks);

        // Leaving stops the reading. Shown again, the symbols are not decoded
        // twice, and are read again.
        m_speech->Clear();
        Click(m_dialog->findChild<CPictureButton*>("back"));
        QVERIFY(m_speech->stops > 0);
        WaitForList();
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), 0);
        m_speech->Clear();
        Click(m_dialog->findChild<CPictureButton*>("next"));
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
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(ShownSymbols().size(), 1);
    }

    // Odd From lines on real mail. Only a usable address that nobody has
    // makes a profile; mail without one is listed as "Ukjent", with the
    // unknown picture, and a known address in other letter case is that user.
    // (With holding off, as the family chose.) Mail without a usable sender
    // address is not listed but waits for an adult, making no profile.
    void sendersOfReceivedMail_data()
    {
        QTest::addColumn<QByteArray>("fromLine"); // empty: none
        QTest::addColumn<QString>("listed");      // empty: held
        QTest::addColumn<bool>("newProfile");
        QTest::addColumn<bool>("unknownPicture");
        QTest::newRow("no From line") << QByteArray() << "" << false << true;
        QTest::newRow("malformed") << QByteArray("From: <<") << "" << false << true;
        QTest::newRow("known address in capitals")
            << QByteArray("From: ANNA@VIMLO.TEST") << "0Ny! Anna" << false << false;
        QTest::newRow("From line of 10,000 characters")
            << "From: " + QByteArray(10000 - 6 - 11, 'x') + "@vimlo.test"
            << "" << false << true;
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
        const bool held = listed.isEmpty();

        DeliverFrom(fromLine, "VIMLO: fisk ");
        GoToInbox();
        WaitForList();
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(Waiting(), 0);
        QCOMPARE(Listed(), held ? QStringList() : QStringList{listed});
        QCOMPARE(m_stores->held.GetCount(), held ? 1 : 0);
        QCOMPARE(m_stores->mailbox.GetCount(), held ? 0 : 1);
        if (held)
            QCOMPARE(m_stores->held.GetAt(0)->GetFrom(), std::string());
        else
        {
            const QColor picture = Inbox()
                                       ->findChild<CPictureListBox*>("mailList")
                                       ->GetItemData(0)
                                       ->m_dcPicture.toImage()
                                       .pixelColor(50, 50);
            QCOMPARE(picture, unknownPicture ? QColor(20, 160, 90) : QColor(250, 200, 40));
        }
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
        QCOMPARE(m_stores->held.GetCount(), held ? 1 : 0);
        GoToInbox();
        WaitForList();
        QCOMPARE(m_stores->held.GetCount(), held ? 1 : 0);
        if (held)
        {
            QCOMPARE(Listed(), QStringList());
            return;
        }
        QCOMPARE(Listed(), QStringList{listed});
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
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
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        const QImage shown = Message()->grab().toImage();
        QCOMPARE(shown.pixelColor(Message()->GetSenderRect().center()), QColor(250, 200, 40));
    }

    // Letters written over four weeks and fetched in another order list the
    // last written first, each with its own date, whatever the shape of its
    // Date line; one whose Date line cannot be read is listed at the time it
    // was fetched.
    void lettersListInTheOrderWritten()
    {
        constexpr int kLetters = 200;
        constexpr std::time_t kFourWeeks = 28 * 24 * 3600;
        const std::time_t fetched = std::time(nullptr);
        const std::time_t first = fetched - kFourWeeks - 3600;
        // The shapes mail programs write: the zone's offset, the obsolete
        // two-digit year and named zone, no weekday and a comment.
        const auto dateLine = [](std::time_t when, int shape)
        {
            static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
            static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            const int offsets[] = {3600, -5 * 3600, 0, 2 * 3600};
            const std::time_t shifted = when + offsets[shape];
            std::tm at{};
            gmtime_r(&shifted, &at);
            const QString time = QString::asprintf("%02d:%02d:%02d", at.tm_hour, at.tm_min, at.tm_sec);
            switch (shape)
            {
            case 0:
                return QString::asprintf("Date: %s, %d %s %d ", days[at.tm_wday], at.tm_mday,
                                         months[at.tm_mon], at.tm_year + 1900) +
                       time + " +0100";
            case 1:
                return QString::asprintf("Date: %s, %02d %s %d ", days[at.tm_wday], at.tm_mday,
                                         months[at.tm_mon], at.tm_year + 1900) +
                       time + " -0500";
            case 2:
                return QString::asprintf("Date: %s, %02d %s %02d ", days[at.tm_wday], at.tm_mday,
                                         months[at.tm_mon], at.tm_year % 100) +
                       time + " UT";
            default:
                return QString::asprintf("Date: %d %s %d ", at.tm_mday, months[at.tm_mon],
                                         at.tm_year + 1900) +
                       time + " +0200 (CEST)";
            }
        };
        std::vector<std::time_t> written;
        for (int n = 0; n < kLetters; ++n)
        {
            // Delivered in a scrambled order: 7919 and 200 have no common factor.
            const int i = n * 7919 % kLetters;
            const std::time_t when = first + i * (kFourWeeks / kLetters);
            written.push_back(when);
            DeliverFrom("From: anna@vimlo.test", QString("VIMLO: anna %1 ").arg(i),
                        dateLine(when, i % 4).toLatin1());
        }
        DeliverFrom("From: anna@vimlo.test", "VIMLO: fisk ", "Date: some day soon");
        GoToInbox();
        QTRY_VERIFY_WITH_TIMEOUT(Inbox()->findChild<CPictureListBox*>("mailList")->isVisible(), 120000);
        CPictureListBox* list = Inbox()->findChild<CPictureListBox*>("mailList");
        QCOMPARE(list->GetCount(), kLetters + 1);

        // On top the one without a date it can read, filed when it came.
        const CEmail* undated =
            m_stores->mailbox.FindById(static_cast<std::uint32_t>(list->GetItemData(0)->m_nItemId));
        QVERIFY(undated != nullptr);
        QCOMPARE(QString::fromStdString(undated->GetBody()).trimmed(), QString("VIMLO: fisk"));
        QVERIFY(undated->GetTime() >= fetched);
        QCOMPARE(list->GetItemData(0)->m_strDetail,
                 QString::fromLatin1(FormatMailDate(undated->GetTime()).c_str()));

        // Then the others, the last written first, each with its own date.
        std::sort(written.begin(), written.end(), std::greater<>());
        QStringList expected;
        for (const std::time_t when : written)
            expected << QString::fromLatin1(FormatMailDate(when).c_str());
        QStringList shown;
        for (int row = 1; row < list->GetCount(); ++row)
            shown << list->GetItemData(row)->m_strDetail;
        QCOMPARE(shown, expected);
        QCOMPARE(QString::fromStdString(
                     m_stores->mailbox
                         .FindById(static_cast<std::uint32_t>(list->GetItemData(kLetters)->m_nItemId))
                         ->GetBody())
                     .trimmed(),
                 QString("VIMLO: anna 0"));
    }

    void threeWaitingMessagesComeInOrder()
    {
        for (const char* body : {"VIMLO: anna ", "VIMLO: bjarne ", "VIMLO: fisk "})
            Deliver("anna@vimlo.test", body);
        GoToInbox();
        WaitForList();
        QCOMPARE(Bodies(), QStringList({"VIMLO: anna", "VIMLO: bjarne", "VIMLO: fisk"}));
        QCOMPARE(Inbox()->findChild<CPictureListBox*>("mailList")->GetCount(), 3);
        QCOMPARE(Waiting(), 0);
        // The next fetch finds nothing and files nothing again.
        FetchAgain();
        WaitForList();
        QCOMPARE(m_stores->mailbox.GetCount(), 3);
    }

    // A refused login: the child sees the cloud beside the letters she has,
    // with no box; the adult's messages get the Norwegian text with the
    // server's own words and the usual causes of a refused login (no
    // provider's host: in general terms), once however often she looks.
    void wrongPasswordStillListsEarlierMail()
    {
        Deliver("anna@vimlo.test", "VIMLO: anna ");
        GoToInbox();
        WaitForList();
        QCOMPARE(Inbox()->findChild<CPictureListBox*>("mailList")->GetCount(), 1);
        QVERIFY(FirstPictureShows(vimlo::res::kInboxEnvelopes));

        Deliver("anna@vimlo.test", "VIMLO: fisk ");
        Bjorn()->SetPassword("not-the-password");
        const std::string told = MailFailureText(MailTask::Fetch, {MailErrorKind::Login,
                                                                   "Invalid username/password combination"}) +
                                 "\n\n" + kLoginAdviceGeneral;
        for (int visit = 0; visit < 2; ++visit)
        {
            platform::CPromptScript prompts;
            FetchAgain();
            WaitForList();
            QCOMPARE(prompts.told, QStringList());
            QCOMPARE(prompts.unexpected, 0);
            QCOMPARE(m_messages, QStringList());
            QVERIFY(FirstPictureShows(vimlo::res::kFetchFailed));
            QVERIFY(!FirstPictureShows(vimlo::res::kInboxEnvelopes));
            QCOMPARE(Listed(), QStringList({"0Ny! Anna"}));
            QCOMPARE(m_stores->adultMessages.GetCount(), 1);
            QCOMPARE(m_stores->adultMessages.GetAt(0).text, told);
        }
        QCOMPARE(Waiting(), 1);
        // Kept for the adult across a restart, and the start screen's mark shows it.
        Restart();
        QCOMPARE(m_stores->adultMessages.GetCount(), 1);
        QVERIFY(m_dialog->GetScreen(screens::Start)->findChild<QWidget*>("adultNotice")->isVisible());
    }

    // A port that refuses: the cloud comes at once, with the envelope's
    // pace as the child sees it, not after the envelope's pass.
    void refusedPortIsShownAtOnce()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        Bjorn()->SetPop3Server("pop3://127.0.0.1:" + std::to_string(port));
        CInboxScreen::SetAnimationInterval(CInboxScreen::kAnimationInterval);
        platform::CPromptScript prompts;
        QElapsedTimer timer;
        timer.start();
        GoToInbox();
        QTRY_VERIFY_WITH_TIMEOUT(Inbox()->findChild<CPictureListBox*>("mailList")->isVisible() &&
                                     FirstPictureShows(vimlo::res::kFetchFailed),
                                 5000);
        const qint64 shown = timer.elapsed();
        CInboxScreen::SetAnimationInterval(0);
        qInfo("a refused port shown on the inbox after %lld ms", static_cast<long long>(shown));
        QVERIFY(Inbox()->findChild<CPictureListBox*>("mailList")->isVisible());
        QVERIFY(m_dialog->findChild<CPictureButton*>("back")->isEnabled());
        QCOMPARE(prompts.told, QStringList());
        QCOMPARE(m_stores->adultMessages.GetCount(), 1);
        QVERIFY(QString::fromLatin1(m_stores->adultMessages.GetAt(0).text.c_str())
                    .contains(QString::fromUtf8("tar ikke imot tilkoblinger på port %1").arg(port)));
        // A safety net only: the figure is printed above.
        QVERIFY2(shown < 1000, qPrintable(QString::number(shown)));
    }

    // The adult chose to leave Bjorn's mail on the server: it stays there,
    // a restart stores nothing twice, and a message that comes later is
    // stored once.
    void mailKeptOnTheServerComesOnce()
    {
        const std::string settings = platform::MailAccountSettingsPath();
        platform::SaveMailAccountChoice(settings, "bjorn@127.0.0.1", {true, false});
        Deliver("anna@vimlo.test", "VIMLO: anna ");
        Deliver("anna@vimlo.test", "VIMLO: fisk ");
        GoToInbox();
        WaitForList();
        QCOMPARE(Bodies(), QStringList({"VIMLO: anna", "VIMLO: fisk"}));
        QCOMPARE(Waiting(), 2);

        Restart();
        GoToInbox();
        WaitForList();
        QCOMPARE(m_stores->mailbox.GetCount(), 2);
        Deliver("anna@vimlo.test", "VIMLO: bjarne ");
        FetchAgain();
        WaitForList();
        QCOMPARE(Bodies(), QStringList({"VIMLO: anna", "VIMLO: fisk", "VIMLO: bjarne"}));
        QCOMPARE(Waiting(), 3);
        QCOMPARE(m_messages, QStringList());
        platform::SaveMailAccountChoice(settings, "bjorn@127.0.0.1", {});
    }

    void readStateSurvivesARestart()
    {
        Deliver("anna@vimlo.test", "VIMLO: anna ");
        Deliver("anna@vimlo.test", "VIMLO: fisk ");
        GoToInbox();
        WaitForList();
        const int row = 0;
        const std::uint32_t opened = static_cast<std::uint32_t>(
            Inbox()->findChild<CPictureListBox*>("mailList")->GetItemData(row)->m_nItemId);
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), row);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        Click(m_dialog->findChild<CPictureButton*>("next")); // forward to the start screen: no fetch after it

        Restart();
        QCOMPARE(m_stores->mailbox.GetCount(), 2);
        for (int i = 0; i < 2; ++i)
        {
            const CEmail* email = m_stores->mailbox.GetAt(i);
            QCOMPARE(email->IsRead(), email->GetId() == opened);
        }
        GoToInbox();
        WaitForList();
        // The one opened first is where it was: the letters keep the order of their dates.
        QCOMPARE(Listed(), QStringList({"Lest Anna", "0Ny! Anna"}));
        QCOMPARE(static_cast<std::uint32_t>(
                     Inbox()->findChild<CPictureListBox*>("mailList")->GetItemData(row)->m_nItemId),
                 opened);
    }

    void failingSaveLeavesTheMessagesOnTheServer()
    {
        Deliver("anna@vimlo.test", "VIMLO: anna ");
        Deliver("anna@vimlo.test", "VIMLO: fisk ");
        // A file in the way of the mailbox's folder: the save must fail.
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The mailbox as the start read it, before its file is swapped.
        m_stores->mailbox.FinishPendingLoad();
        const std::string good = m_stores->mailbox.GetFileName();
        m_stores->mailbox.SetFileName(m_dir.filePath("blocker/emails.vimlo").toStdString());
        GoToInbox();
        WaitForList();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith(platform::FromCp1252(kMailNotSaved)));
        QCOMPARE(m_stores->mailbox.GetCount(), 0);
        QCOMPARE(Inbox()->findChild<CPictureListBox*>("mailList")->GetCount(), 0);
        QCOMPARE(Waiting(), 2);

        // Once the mailbox can be written, the next fetch files each one once.
        m_stores->mailbox.SetFileName(good);
        FetchAgain();
        WaitForList();
        QCOMPARE(Bodies(), QStringList({"VIMLO: anna", "VIMLO: fisk"}));
        QCOMPARE(Waiting(), 0);
        QFile::remove(m_dir.filePath("blocker"));
    }

    // Holding mail from strangers: a friend's mail, in any letter case, is
    // listed; mail from anyone else, or without a sender address, waits for
    // an adult and makes no profile. Each message is taken once, and waits
    // once, across further fetches and restarts.
    void mailFromStrangersWaitsForAnAdult_data()
    {
        QTest::addColumn<QByteArray>("fromLine"); // empty: none
        QTest::addColumn<bool>("held");
        QTest::newRow("Anna, a friend") << QByteArray("From: anna@vimlo.test") << false;
        QTest::newRow("Anna in capitals") << QByteArray("From: ANNA@VIMLO.TEST") << false;
        QTest::newRow("Anna with her name, mixed case")
            << QByteArray("From: Anna <Anna@Vimlo.Test>") << false;
        QTest::newRow("a stranger") << QByteArray("From: Carl <carl@vimlo.test>") << true;
        QTest::newRow("no From line") << QByteArray() << true;
        QTest::newRow("the reader's own address") << QByteArray("From: bjorn@vimlo.test") << true;
    }

    void mailFromStrangersWaitsForAnAdult()
    {
        QFETCH(QByteArray, fromLine);
        QFETCH(bool, held);
        HoldStrangers(true);
        const int usersBefore = m_stores->users.GetCount();
        DeliverFrom(fromLine, "VIMLO: fisk ");
        Deliver("anna@vimlo.test", "VIMLO: gulrot ");
        const QStringList listed = held ? QStringList{"0Ny! Anna"} : QStringList{"0Ny! Anna", "0Ny! Anna"};
        GoToInbox();
        for (int round = 0; round < 3; ++round)
        {
            WaitForList();
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
            QCOMPARE(Waiting(), 0);
            QCOMPARE(Listed(), listed);
            QCOMPARE(m_stores->mailbox.GetCount(), held ? 1 : 2);
            QCOMPARE(m_stores->held.GetCount(), held ? 1 : 0);
            QCOMPARE(m_stores->users.GetCount(), usersBefore);
            QCOMPARE(m_stores->users.FindIdByEmail("carl@vimlo.test"), std::int64_t(-1));
            if (held)
                QCOMPARE(m_stores->held.GetAt(0)->GetBody(), std::string("VIMLO: fisk \r\n"));
            // Fetched again, then again after a restart.
            if (round == 0)
                FetchAgain();
            else if (round == 1)
            {
                Restart();
                QCOMPARE(m_stores->held.GetCount(), held ? 1 : 0);
                GoToInbox();
            }
        }
    }

    // Bjorn's friend Anna writes, a stranger writes (through Postfix), and a
    // message comes without a sender. Bjorn sees only Anna's. The adult opens
    // the held mail from the set-up dialog, sees each with its symbols, lets
    // Carl's first message through and deletes the one without a sender;
    // Bjorn then sees Carl's as new, with its symbols. The stores keep the
    // layout they always had.
    void theAdultLetsMailThroughOrDeletesIt()
    {
        HoldStrangers(true);
        SendThroughPostfix("carl@vimlo.test", "From: Carl <carl@vimlo.test>\r\n", "VIMLO: fisk gulrot ");
        QCOMPARE(WaitForMaildirFiles(m_maildir, 1).size(), 1);
        DeliverFrom(QByteArray(), "VIMLO: anna ");
        Deliver("anna@vimlo.test", "VIMLO: bjarne ");
        Deliver("carl@vimlo.test", "VIMLO: anna ");
        GoToInbox();
        WaitForList();
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(Waiting(), 0);
        QCOMPARE(Listed(), QStringList({"0Ny! Anna"}));
        QCOMPARE(HeldFrom(), QStringList({"", "carl@vimlo.test", "carl@vimlo.test"}));
        // Nothing of Carl's in the stores themselves.
        QVERIFY(!FileBytes("emails.vimlo").contains("carl@"));
        QVERIFY(!FileBytes("userlist.vimlo").contains("carl@"));
        QVERIFY(FileBytes("emails.vimlo.held").contains("carl@"));
        std::uint32_t firstId = 0;
        for (int i = 0; i < m_stores->held.GetCount(); ++i)
        {
            if (m_stores->held.GetAt(i)->GetBody().starts_with("VIMLO: fisk gulrot"))
                firstId = m_stores->held.GetAt(i)->GetId();
        }
        QVERIFY(firstId != 0);

        Restart();
        QCOMPARE(HeldFrom(), QStringList({"", "carl@vimlo.test", "carl@vimlo.test"}));
        {
            platform::CPromptScript prompts;
            users::CUserSetupDlg setup(m_dialog.get(), *m_stores, m_dialog->AccessSettings());
            setup.show();
            QVERIFY(QTest::qWaitForWindowExposed(&setup));
            auto* heldButton = setup.findChild<QPushButton*>("heldMail");
            QVERIFY(heldButton != nullptr);
            QCOMPARE(heldButton->text(), QString("E-post som venter (3)..."));
            ClickButton(heldButton);
            auto* dialog = setup.findChild<users::CHeldMailDlg*>();
            QVERIFY(dialog != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QVERIFY(dialog->findChild<QCheckBox*>("holdStrangers")->isChecked());
            QCOMPARE(HeldRows(dialog).size(), 3);
            QFrame* carlsFirst = HeldRowOf(dialog, "carl@vimlo.test", 2);
            QFrame* carlsSecond = HeldRowOf(dialog, "carl@vimlo.test", 1);
            QFrame* nobodys = HeldRowOf(dialog, "(ingen avsenderadresse)", 1);
            QVERIFY(carlsFirst != nullptr && carlsSecond != nullptr && nobodys != nullptr);
            const QString about = carlsFirst->findChild<QLabel*>("about")->text();
            QVERIFY2(about.startsWith("Til: Bjorn\nFra: carl@vimlo.test\n"), qPrintable(about));
            // Carl's symbols as pictures: fisk and gulrot, in their colours.
            const QImage symbols = carlsFirst->findChild<QLabel*>("symbols")->pixmap().toImage();
            constexpr int kCell = users::CHeldMailDlg::kSymbolSize + 4;
            QCOMPARE(symbols.size(), QSize(2 * kCell, kCell));
            QCOMPARE(symbols.pixelColor(kCell / 2, kCell / 2), QColor::fromHsv(2 * 60, 255, 255).toRgb());
            QCOMPARE(symbols.pixelColor(kCell + kCell / 2, kCell / 2),
                     QColor::fromHsv(3 * 60, 255, 255).toRgb());
            QCOMPARE(symbols.pixelColor(1, 1), QColor(73, 121, 180));

            // Let through with Carl as Bjorn's friend.
            prompts.ChooseNext(1);
            ClickInRow(dialog, carlsFirst, "release");
            QCOMPARE(prompts.offered, QList<QStringList>({{"Bare dette brevet", "Også som venn"}}));
            QCOMPARE(HeldFrom(), QStringList({"", "carl@vimlo.test"}));
            const std::int64_t carl = m_stores->users.FindIdByEmail("carl@vimlo.test");
            QVERIFY(carl >= 0);
            const CUser* profile = m_stores->users.FindById(static_cast<std::uint32_t>(carl));
            QCOMPARE(profile->GetName(), std::string("carl@vimlo.test"));
            QCOMPARE(profile->GetLanguage(), std::string("Norsk"));
            QVERIFY(!profile->IsLocal());
            QVERIFY(Bjorn()->IsFriend(profile->GetId()));
            QTRY_COMPARE(HeldRows(dialog).size(), 2);

            // Deleting asks first; No keeps it.
            prompts.AnswerNextQuestion(false);
            ClickInRow(dialog, HeldRowOf(dialog, "(ingen avsenderadresse)", 1), "delete");
            QCOMPARE(HeldFrom(), QStringList({"", "carl@vimlo.test"}));
            prompts.AnswerNextQuestion(true);
            ClickInRow(dialog, HeldRowOf(dialog, "(ingen avsenderadresse)", 1), "delete");
            QCOMPARE(prompts.asked.size(), 3);
            QCOMPARE(prompts.asked.mid(1),
                     QStringList(2, QString("Vil du slette e-posten fra en ukjent avsender for godt?")));
            QCOMPARE(HeldFrom(), QStringList({"carl@vimlo.test"}));
            QTRY_COMPARE(HeldRows(dialog).size(), 1);
            QCOMPARE(prompts.unexpected, 0);
            QCOMPARE(prompts.told, QStringList());

            ClickButton(dialog->findChild<QPushButton*>("close"));
            QTRY_VERIFY(setup.findChild<users::CHeldMailDlg*>() == nullptr);
            QCOMPARE(heldButton->text(), QString("E-post som venter (1)..."));
            QVERIFY(!setup.findChild<QListWidget*>("users")
                         ->findItems("carl@vimlo.test", Qt::MatchExactly)
                         .isEmpty());
            ClickButton(setup.findChild<QPushButton*>("ok"));
        }

        // Bjorn now sees Carl's first message as new, with its symbols.
        GoToInbox();
        WaitForList();
        QStringList listed = Listed();
        listed.sort();
        QCOMPARE(listed, QStringList({"0Ny! Anna", "0Ny! carl@vimlo.test"}));
        const int row = RowOf(Inbox()->findChild<CPictureListBox*>("mailList"), "carl@vimlo.test");
        QVERIFY(row >= 0);
        QCOMPARE(static_cast<std::uint32_t>(
                     Inbox()->findChild<CPictureListBox*>("mailList")->GetItemData(row)->m_nItemId),
                 firstId);
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), row);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        QCOMPARE(ShownSymbols(), QStringList({"food_f", "food_g"}));

        // As a restart finds it: Carl's other message still waits, the one
        // without a sender is gone.
        Restart();
        QCOMPARE(HeldFrom(), QStringList({"carl@vimlo.test"}));
        QCOMPARE(m_stores->mailbox.GetCount(), 2);

        // The mailbox file has the layout it always had: a count, then each
        // e-mail's id, empty path, read flag, To, From, time and body.
        // Every text here is shorter than 255 bytes: one byte of length.
        const auto text = [](const std::string& value)
        { return QByteArray(1, static_cast<char>(value.size())) + QByteArray::fromStdString(value); };
        const auto dword = [](std::uint32_t value)
        {
            QByteArray bytes(4, '\0');
            qToLittleEndian(value, bytes.data());
            return bytes;
        };
        QByteArray expected = dword(2);
        for (int i = 0; i < m_stores->mailbox.GetCount(); ++i)
        {
            const CEmail* email = m_stores->mailbox.GetAt(i);
            expected += dword(email->GetId()) + QByteArray(1, '\0') + dword(email->IsRead() ? 1 : 0) +
                        text(email->GetTo()) + text(email->GetFrom()) + dword(email->GetTime()) +
                        text(email->GetBody());
        }
        QCOMPARE(FileBytes("emails.vimlo").toHex(' '), expected.toHex(' '));
        QCOMPARE(m_stores->mailbox.GetAt(1)->GetFrom(), std::string("carl@vimlo.test"));
        // The user list reads and writes back byte for byte.
        const QByteArray users = FileBytes("userlist.vimlo");
        m_stores->users.SetFileName(m_dir.filePath("resaved.vimlo").toStdString());
        m_stores->users.Save();
        QCOMPARE(FileBytes("resaved.vimlo"), users);
        QFile::remove(m_dir.filePath("resaved.vimlo"));
    }

    // The start-up reads the held mail: an e-mail that was let through just
    // before the program ended (already in the mailbox) waits no more, and a
    // lost configuration hands out no id a held e-mail has.
    void startUpTidiesTheHeldMail()
    {
        m_dialog.reset();
        m_stores.reset();
        {
            CStores stores;
            stores.mailbox.SetFileName(m_dir.filePath("emails.vimlo").toStdString());
            for (const std::uint32_t id : {500u, 700u})
            {
                auto email = std::make_unique<CEmail>();
                email->SetId(id);
                email->SetTo("bjorn@vimlo.test");
                email->SetFrom("carl@vimlo.test");
                email->SetBody("VIMLO: fisk ");
                stores.held.Add(std::move(email));
            }
            stores.held.Save();
            auto filed = std::make_unique<CEmail>();
            filed->SetTo("bjorn@vimlo.test");
            filed->SetFrom("carl@vimlo.test");
            filed->SetBody("VIMLO: fisk ");
            stores.mailbox.AddWithReservedId(std::move(filed), 500);
            stores.mailbox.Save();
        }
        QVERIFY(QFile::remove(m_dir.filePath("configuration.vimlo")));
        Start();
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(m_stores->held.GetCount(), 1);
        QCOMPARE(m_stores->held.GetAt(0)->GetId(), 700u);
        QVERIFY(m_stores->session.GetNextId() >= 700u);
        CStores onDisk;
        onDisk.mailbox.SetFileName(m_dir.filePath("emails.vimlo").toStdString());
        onDisk.held.Load();
        QCOMPARE(onDisk.held.GetCount(), 1);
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
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(m_stores->adultMessages.GetCount(), 1);
        const QString told = platform::FromCp1252(m_stores->adultMessages.GetAt(0).text);
        const QString notFetched =
            platform::FromCp1252(MailFailureText(MailTask::Fetch, {MailErrorKind::Socket, ""}));
        QVERIFY2(told.startsWith(notFetched), qPrintable(told));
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
