// Two program folders stand for two machines that share only the real mail
// servers: Anna writes to Bjørn with the pointer on her machine, the line
// arrives in Bjørn's Maildir in his language, and on his machine, whose
// library numbers the symbols differently, Bjørn fetches it and sees the
// same pictures. Fetching again files nothing twice. Bjørn answers from the
// letter with the answer button, and the answer reaches Anna's Maildir in her
// language.

#include "screens/inbox/InboxScreen.h"
#include "screens/inbox/MessageScreen.h"

#include "ReadingView.h"
#include "common/MailServerInfo.h"
#include "common/ProgramWindow.h"
#include "screens/send/WritingPath.h"
#include <QElapsedTimer>
#include <QListWidget>

using namespace std::chrono_literals;

namespace
{

// Bjørn reads English; both machines have both languages.
const QByteArray kEnglish = "English\nhum_a anne\nhum_bo bob\nhum_c blueberry\n";

} // namespace

class TwoMachinesTest : public QObject
{
    Q_OBJECT

    WritingPath m_anna;       // Anna's machine, with the writing path
    QTemporaryDir m_bjornDir; // Bjørn's machine
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;
    unsigned m_smtpPort = 0;
    unsigned m_pop3Port = 0;
    QString m_domain;
    QString m_maildir; // bjorn's
    QString m_annasMaildir;

    // The messages in Bjørn's Maildir now.
    QStringList Waiting() const { return WaitForMaildirFiles(m_maildir, 0); }

    static bool WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Bjørn's machine: the same symbol files and one more that comes first, so
    // that its library gives them other ids; Bjørn reads English.
    bool MakeBjornsMachine()
    {
        const QDir dir(m_bjornDir.path());
        if (!dir.mkpath("Symbols") || !dir.mkpath("Languages"))
            return false;
        int hue = 0;
        for (const QString& name : QStringList{"aaa_first.bmp"} + kSymbolFiles)
        {
            QImage picture(100, 100, QImage::Format_RGB32);
            picture.fill(Qt::black);
            QPainter(&picture).fillRect(10, 10, 80, 80, QColor::fromHsv(hue += 70, 200, 255));
            if (!picture.save(dir.filePath("Symbols/" + name)))
                return false;
        }
        QImage anna(100, 100, QImage::Format_RGB32);
        anna.fill(QColor(240, 150, 40));
        QImage unknown(100, 100, QImage::Format_RGB32);
        unknown.fill(Qt::gray);
        return anna.save(dir.filePath("anna.bmp")) && unknown.save(dir.filePath("unknown.bmp")) &&
               WriteFile(dir.filePath("Languages/english.language"), kEnglish) &&
               WriteFile(dir.filePath("Languages/norsk.language"), kLanguage);
    }

    // Bjørn's users: himself, reading with his own POP3 account, and Anna.
    bool StartBjornsMachine()
    {
        const QString folder = m_bjornDir.path();
        if (!QDir::setCurrent(folder))
            return false;
        {
            CStores stores;
            stores.users.SetFileName(QDir(folder).filePath("userlist.vimlo").toStdString());
            auto bjorn = std::make_unique<CUser>();
            bjorn->SetName("Bjorn");
            bjorn->SetEmail("bjorn@" + m_domain.toStdString());
            bjorn->SetLanguage("English");
            bjorn->SetLocal(true, 0);
            bjorn->SetLogin("bjorn");
            bjorn->SetPassword("bjorn-pass");
            bjorn->SetPop3Server("pop3://127.0.0.1:" + std::to_string(m_pop3Port));
            auto anna = std::make_unique<CUser>();
            anna->SetName("Anna");
            anna->SetEmail("anna@" + m_domain.toStdString());
            anna->SetLanguage("Norsk");
            anna->SetPath("anna.bmp"); // in the program folder: stored relative
            CUser* reader = stores.users.Add(std::move(bjorn));
            reader->AddFriend(stores.users.Add(std::move(anna))->GetId(), "");
            stores.users.Save();
        }
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, folder + "/");
        return ShowMainWindow(*m_dialog);
    }

    void ClickRow(CPictureListBox* list, const QString& text)
    {
        for (int row = 0; row < list->GetCount(); ++row)
        {
            if (list->GetItemData(row)->m_strText == text)
            {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(row)).center());
                return;
            }
        }
        QFAIL(qPrintable("no row " + text));
    }
    void ClickNext() { m_anna.Click(m_dialog->findChild<CPictureButton*>("next")); }
    void ClickBack() { m_anna.Click(m_dialog->findChild<CPictureButton*>("back")); }
    CInboxScreen* Inbox() const { return static_cast<CInboxScreen*>(m_dialog->GetScreen(screens::Inbox)); }
    QStringList Listed() const { return ListedRows(*Inbox()); }
    QStringList ShownSymbols() const
    {
        return ShownSymbolNames(*static_cast<CMessageScreen*>(m_dialog->GetScreen(screens::Message)),
                                m_stores->symbols);
    }

  private slots:
    void initTestCase()
    {
        QString missing;
        const std::optional<MailServerInfo> info = ReadyMailServers({"SMTP_PORT", "POP3_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_smtpPort = info->Port("SMTP_PORT");
        m_pop3Port = info->Port("POP3_PORT");
        m_domain = info->Value("DOMAIN");
        m_maildir = info->Value("MAILDIR_BASE") + "/bjorn";
        m_annasMaildir = info->Value("MAILDIR_BASE") + "/anna";
        QVERIFY(m_smtpPort > 0 && m_pop3Port > 0 && !m_domain.isEmpty() && !m_maildir.isEmpty());
        QVERIFY(m_anna.MakeFolder());
        QVERIFY(WriteFile(m_anna.Folder() + "/Languages/english.language", kEnglish));
        QVERIFY(m_bjornDir.isValid());
        QVERIFY(MakeBjornsMachine());
        CInboxScreen::SetAnimationInterval(0);
    }

    void cleanupTestCase()
    {
        m_dialog.reset();
        m_stores.reset();
        m_anna.Close();
        RunMailServerScript({"reset"});
    }

    void aMessageWrittenOnOneMachineIsReadOnTheOther()
    {
        QVERIFY(RunMailServerScript({"reset"}));
        QVERIFY(Waiting().isEmpty());

        // Anna's machine: three symbols dragged with the pointer, sent through
        // the default SMTP server.
        QVERIFY(m_anna.Open(m_domain, "English"));
        m_anna.Send()->SetTickInterval(0ms);
        m_anna.Stores().session.SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        QVERIFY(m_anna.WriteAndSend({{1, 0}, {0, 1}, {2, 5}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_anna.Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QCOMPARE(m_anna.messages, QList<QByteArray>());
        m_anna.Click(m_anna.Dialog().findChild<CPictureButton*>("next"));
        QCOMPARE(m_anna.Dialog().GetCurrent(), int(screens::Start));
        const std::uint32_t annasIdOfBob = m_anna.Stores().symbols.FindByName("hum_bo")->GetId();
        m_anna.Close();

        // In Bjørn's Maildir: the line in his language, as Anna's profile of him says.
        QTRY_COMPARE_WITH_TIMEOUT(Waiting().size(), 1, 10000);
        QFile stored(Waiting().first());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        // The picture mail's plain part holds the line byte for byte.
        const QByteArray body = text.mid(text.indexOf("\n\n") + 2);
        QVERIFY(body.startsWith("--=_vimlo_alt_"));
        const qsizetype plain = body.indexOf("\n\n") + 2;
        QCOMPARE(body.mid(plain, body.indexOf("\n--=_vimlo_alt_", plain) - plain),
                 QByteArray("VIMLO: bob anne blueberry "));

        // Bjørn's machine: he picks himself and reads.
        QVERIFY(StartBjornsMachine());
        ClickRow(static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start))
                     ->findChild<CPictureListBox*>("users"),
                 "Bjorn");
        ClickNext();
        ClickRow(static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task))
                     ->findChild<CPictureListBox*>("tasks"),
                 "Lese e-post");
        ClickNext();
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        QTRY_VERIFY_WITH_TIMEOUT(Inbox()->findChild<CPictureListBox*>("mailList")->isVisible(), 20000);
        QCOMPARE(Listed(), QStringList{"0Ny! Anna"});
        QVERIFY(Waiting().isEmpty());
        QCOMPARE(m_stores->users.GetCount(), 2);

        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), "Anna");
        ClickNext();
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        QCOMPARE(ShownSymbols(), (QStringList{"hum_bo", "hum_a", "hum_c"}));
        // The words carried the message, not the ids: here they differ.
        QVERIFY(m_stores->symbols.FindByName("hum_bo")->GetId() != annasIdOfBob);

        // Fetching again brings nothing new and files nothing twice.
        ClickBack();
        QTRY_VERIFY_WITH_TIMEOUT(Inbox()->findChild<CPictureListBox*>("mailList")->isVisible(), 20000);
        QCOMPARE(Listed(), QStringList{"Lest Anna"});
        QCOMPARE(m_stores->mailbox.GetCount(), 1);

        // Bjørn answers from the letter: the compose screen comes with Anna
        // chosen, and what he writes reaches her in her own language.
        QVERIFY(WaitForMaildirFiles(m_annasMaildir, 0).isEmpty());
        m_stores->session.SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        ClickRow(Inbox()->findChild<CPictureListBox*>("mailList"), "Anna");
        ClickNext();
        auto* answer = m_dialog->GetScreen(screens::Message)->findChild<CPictureButton*>("answer");
        QVERIFY(answer != nullptr && answer->isVisible());
        m_anna.Click(answer);
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Compose));
        auto* compose = static_cast<CComposeScreen*>(m_dialog->GetScreen(screens::Compose));
        for (const auto& [item, slot] : {std::pair{1, 0}, std::pair{2, 1}})
            DragWithPointer(m_dialog->windowHandle(), SymbolListItemPoint(m_dialog.get(), *compose, item),
                            CanvasPlacePoint(m_dialog.get(), *compose, slot));
        const QString placed = PlacedSymbols(*compose);
        static_cast<CSendScreen*>(m_dialog->GetScreen(screens::Send))->SetTickInterval(0ms);
        ClickNext();
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Send));
        QVERIFY(!m_dialog->findChild<CPictureButton*>("back")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog->findChild<CPictureButton*>("next")->isEnabled(), 20000);
        ClickNext();
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Start));

        QTRY_COMPARE_WITH_TIMEOUT(WaitForMaildirFiles(m_annasMaildir, 0).size(), 1, 10000);
        QFile answered(WaitForMaildirFiles(m_annasMaildir, 0).first());
        QVERIFY(answered.open(QIODevice::ReadOnly));
        const QByteArray mail = answered.readAll();
        QVERIFY2(mail.contains("\nFrom: bjorn@" + m_domain.toLatin1()), mail.constData());
        QVERIFY2(mail.contains("\nTo: anna@" + m_domain.toLatin1()) ||
                     mail.contains("\nTo: <anna@" + m_domain.toLatin1()),
                 mail.constData());
        // hum_bo and hum_c, in Anna's Norwegian where Bjørn reads English.
        QVERIFY2(mail.contains("VIMLO: bjarne bl\xe5"
                               "b\xe6r \n"),
                 qPrintable(placed));
    }
};

QTEST_MAIN(TwoMachinesTest)
#include "TwoMachinesTest.moc"
