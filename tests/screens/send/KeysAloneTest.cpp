// A child who uses only the keyboard: Anna writes to Bjørn with Tab, the
// arrows, Space and Enter, and the message reaches the real Postfix that
// tests/mailserver/mailserver.sh runs; then Bjørn, with the keys alone too,
// fetches it over POP3 and reads it. The yellow ring shows what the keys act
// on, and only once they are used. The servers must be up: this test fails,
// it does not skip, without them.

#include "WritingPath.h"
#include "common/Baseline.h"
#include "common/MailServerInfo.h"

#include "screens/inbox/InboxScreen.h"
#include "screens/inbox/MessageScreen.h"
#include "widgets/FocusRing.h"

using namespace std::chrono_literals;

class KeysAloneTest : public QObject
{
    Q_OBJECT

    WritingPath m_path;
    unsigned m_smtpPort = 0;
    unsigned m_pop3Port = 0;
    QString m_domain;
    QString m_maildirBase;

    CVimloDlg& Dialog() { return m_path.Dialog(); }
    QWidget* Focus() { return Dialog().focusWidget(); }
    CComposeScreen* Compose() { return static_cast<CComposeScreen*>(Dialog().GetScreen(screens::Compose)); }
    CPictureListBox* ListOf(int screen)
    {
        switch (screen)
        {
        case screens::Start:
            return static_cast<CStartScreen*>(Dialog().GetScreen(screen))
                ->findChild<CPictureListBox*>("users");
        case screens::Task:
            return static_cast<CTaskScreen*>(Dialog().GetScreen(screen))
                ->findChild<CPictureListBox*>("tasks");
        case screens::Recipient:
            return static_cast<CRecipientScreen*>(Dialog().GetScreen(screen))
                ->findChild<CPictureListBox*>("friends");
        default:
            return Dialog().GetScreen(screen)->findChild<CPictureListBox*>("mailList");
        }
    }

    // Presses the keys, one after the other, as the window gets them.
    void Keys(const QList<int>& keys)
    {
        for (const int key : keys)
        {
            const bool back = key == Qt::Key_Backtab;
            QTest::keyClick(Dialog().windowHandle(), back ? Qt::Key_Tab : Qt::Key(key),
                            back ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QCoreApplication::processEvents();
    }

    // Where the ring is, in the window: around `widget`'s part `part` (its
    // own coordinates), with the gap between.
    void RingIsAround(const QWidget* widget, const QRect& part)
    {
        QCoreApplication::processEvents();
        const CFocusRing& ring = *Dialog().findChild<CFocusRing*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(ring.IsShown());
        QVERIFY(ring.isVisible());
        QCOMPARE(ring.Target(), QRect(widget->mapTo(&Dialog(), part.topLeft()), part.size()));
    }

    // The whole window looks as the stored picture does (the ring seen on the blue screen).
    void WindowLooksLike(const QString& name)
    {
        QCoreApplication::processEvents();
        const QString problem = CompareWithBaseline(Dialog().grab().toImage(),
                                                    QStringLiteral(VIMLO_TEST_DATA "/baseline/") + name,
                                                    QCoreApplication::applicationDirPath());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

  private slots:
    void initTestCase()
    {
        QString missing;
        const std::optional<MailServerInfo> info = ReadyMailServers({"SMTP_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_smtpPort = info->Port("SMTP_PORT");
        m_pop3Port = info->Port("POP3_PORT");
        m_domain = info->Value("DOMAIN");
        m_maildirBase = info->Value("MAILDIR_BASE");
        QVERIFY(m_smtpPort > 0 && m_pop3Port > 0 && !m_domain.isEmpty() && !m_maildirBase.isEmpty());
        QVERIFY(m_path.MakeFolder());
    }

    void init()
    {
        QVERIFY(RunMailServerScript({"reset"}));
        QVERIFY(m_path.Open(m_domain));
        m_path.Send()->SetTickInterval(0ms);
    }

    void cleanup() { m_path.Close(); }

    void cleanupTestCase() { RunMailServerScript({"reset"}); }

    void writeSendAndReadWithKeysAlone()
    {
        m_path.Stores().session.SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        CUser* bjorn = nullptr;
        for (int i = 0; i < m_path.Stores().users.GetCount(); ++i)
        {
            if (m_path.Stores().users.GetAt(i)->GetId() != m_path.Anna()->GetId())
                bjorn = m_path.Stores().users.GetAt(i);
        }
        QVERIFY(bjorn != nullptr);
        bjorn->SetPassword("bjorn-pass");
        bjorn->SetPop3Server("pop3://127.0.0.1:" + std::to_string(m_pop3Port));

        // The start screen: the keys begin on the children, no ring until they are used.
        CPictureListBox* children = ListOf(screens::Start);
        QCOMPARE(Focus(), children);
        QVERIFY(!Dialog().findChild<CFocusRing*>(QString(), Qt::FindDirectChildrenOnly)->IsShown());
        Keys({Qt::Key_Space}); // Anna, the first
        QCOMPARE(children->GetCurSel(), 0);
        RingIsAround(children, QRect(children->viewport()->mapTo(children, QPoint(0, 0)),
                                     QSize(children->viewport()->width(), CPictureListBox::kRowHeight)));
        WindowLooksLike("ring-row.png");
        // Tab reaches Next at once; Enter presses it.
        Keys({Qt::Key_Tab});
        QCOMPARE(Focus(), Dialog().findChild<CPictureButton*>("next"));
        RingIsAround(Dialog().findChild<CPictureButton*>("next"),
                     Dialog().findChild<CPictureButton*>("next")->rect());
        WindowLooksLike("ring-button.png");
        Keys({Qt::Key_Return});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Task));

        // Write, to the first friend.
        QCOMPARE(Focus(), ListOf(screens::Task));
        Keys({Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Recipient));
        QCOMPARE(Focus(), ListOf(screens::Recipient));
        Keys({Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Space});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Compose));

        // The categories first: the arrows move, Space chooses; back to the first.
        QCOMPARE(Focus(), Compose()->findChild<QListWidget*>("categories"));
        Keys({Qt::Key_Down, Qt::Key_Space});
        QCOMPARE(m_path.Stores().session.GetCategory(), 1);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(), 0);
        Keys({Qt::Key_Up, Qt::Key_Return});
        QCOMPARE(m_path.Stores().session.GetCategory(), 0);
        QCOMPARE(Compose()->findChild<CSymbolListCtrl*>("symbols")->count(), 3);
        // The symbols: each Space puts the current one on the first empty place.
        Keys({Qt::Key_Tab, Qt::Key_Space, Qt::Key_Right, Qt::Key_Space, Qt::Key_Right, Qt::Key_Enter});
        QCOMPARE(m_path.PlacedSymbols(), QString("0:0/0 1:0/1 2:0/2"));
        QVERIFY(Dialog().findChild<CPictureButton*>("next")->isEnabled());
        // The places: Space chooses anna, four to the right Space moves her there.
        Keys({Qt::Key_Tab});
        QCOMPARE(Focus(), Compose()->findChild<CMessageCanvas*>("canvas"));
        Keys({Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right});
        QCOMPARE(Compose()->findChild<CMessageCanvas*>("canvas")->GetSelected(), 0);
        QCOMPARE(Compose()->findChild<CMessageCanvas*>("canvas")->GetCurrent(), 4);
        RingIsAround(Compose()->findChild<CMessageCanvas*>("canvas"),
                     Compose()->findChild<CMessageCanvas*>("canvas")->GetSlot(4).m_rect);
        Keys({Qt::Key_Space});
        QCOMPARE(m_path.PlacedSymbols(), QString("1:0/1 2:0/2 4:0/0"));
        // Down to the lower row and up again; then bjarne is chosen and taken
        // away with Space on the symbols.
        Keys({Qt::Key_Down});
        QCOMPARE(Compose()->findChild<CMessageCanvas*>("canvas")->GetCurrent(), 10);
        Keys({Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left});
        QCOMPARE(Compose()->findChild<CMessageCanvas*>("canvas")->GetCurrent(), 1);
        Keys({Qt::Key_Space});
        QCOMPARE(Compose()->findChild<CMessageCanvas*>("canvas")->GetSelected(), 1);
        const QRect around =
            QRect(Compose()->findChild<CMessageCanvas*>("canvas")->mapTo(&Dialog(), QPoint(0, 0)),
                  Compose()->findChild<CMessageCanvas*>("canvas")->size());
        const QString problem = CompareWithBaseline(
            Dialog().grab(around).toImage(), QStringLiteral(VIMLO_TEST_DATA "/baseline/canvas-keys.png"),
            QCoreApplication::applicationDirPath());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        Keys({Qt::Key_Backtab, Qt::Key_Space});
        QCOMPARE(Focus(), Compose()->findChild<CSymbolListCtrl*>("symbols"));
        QCOMPARE(m_path.PlacedSymbols(), QString("2:0/2 4:0/0"));

        // On to Next, and the message goes.
        Keys({Qt::Key_Tab, Qt::Key_Tab});
        QCOMPARE(Focus(), Dialog().findChild<CPictureButton*>("next"));
        Keys({Qt::Key_Space});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Send));
        QTRY_VERIFY_WITH_TIMEOUT(Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        const QStringList files = WaitForMaildirFiles(m_maildirBase + "/bjorn", 1);
        QCOMPARE(files.size(), 1);
        QFile stored(files.first());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll().contains("\n\nVIMLO: bl\xe5"
                                          "b\xe6r anna \n"));
        // With nothing for the keys on the send screen, they are on Next when it comes on.
        QCOMPARE(Focus(), Dialog().findChild<CPictureButton*>("next"));
        Keys({Qt::Key_Space});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Start));

        // Bjørn reads: himself (the second), then "Lese e-post".
        QCOMPARE(Focus(), children);
        Keys({Qt::Key_Down, Qt::Key_Down});
        QCOMPARE(children->GetCurSel(), 1);
        Keys({Qt::Key_Tab, Qt::Key_Space});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Task));
        Keys({Qt::Key_Down, Qt::Key_Down});
        QCOMPARE(ListOf(screens::Task)->GetCurSel(), 1);
        Keys({Qt::Key_Tab, Qt::Key_Enter});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Inbox));
        CPictureListBox* inbox = ListOf(screens::Inbox);
        QTRY_COMPARE_WITH_TIMEOUT(inbox->GetCount(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(Dialog().findChild<CPictureButton*>("back")->isEnabled(), 20000);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        // The list shows once the mail is fetched, and the keys are on it then.
        QCOMPARE(Focus(), inbox);
        Keys({Qt::Key_Space});
        QCOMPARE(inbox->GetCurSel(), 0);
        Keys({Qt::Key_Tab, Qt::Key_Space});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Message));
        auto* message = static_cast<CMessageScreen*>(Dialog().GetScreen(screens::Message));
        QCOMPARE(message->findChild<QListWidget*>("symbols")->count(), 2);
        // The letter's own buttons come first, answer (Anna is his friend) and
        // bin; then Next, which leads back to the start.
        QCOMPARE(Focus()->objectName(), QString("answer"));
        Keys({Qt::Key_Tab});
        QCOMPARE(Focus()->objectName(), QString("throwAway"));
        Keys({Qt::Key_Tab});
        QCOMPARE(Focus(), Dialog().findChild<CPictureButton*>("next"));
        Keys({Qt::Key_Return});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Start));
    }

    // The ring goes when the pointer is pressed, and comes back with the keys.
    void ringOnlyForTheKeys()
    {
        const CFocusRing& ring = *Dialog().findChild<CFocusRing*>(QString(), Qt::FindDirectChildrenOnly);
        Keys({Qt::Key_Down});
        QVERIFY(ring.IsShown());
        QTest::mouseClick(Dialog().windowHandle(), Qt::LeftButton, {},
                          Dialog().findChild<CPictureButton*>("next")->mapTo(&Dialog(), QPoint(5, 5)));
        QVERIFY(!ring.IsShown());
        QVERIFY(!ring.isVisible());
        Keys({Qt::Key_Tab});
        QVERIFY(ring.IsShown());
        // The pointer goes through it to the window below.
        QVERIFY(ring.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    KeysAloneTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "KeysAloneTest.moc"
