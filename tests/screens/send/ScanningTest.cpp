// A child who works the program with switches: the ring steps through the
// groups of each screen and the items of the group picked, on a fake clock,
// and Space, Enter or a mouse button picks, as the adult has set it. Each
// step says the item's word or name, or ticks. Anna writes to Bjørn with one
// switch alone, and the message reaches the real Postfix that
// tests/mailserver/mailserver.sh runs; the inbox fetches over its POP3. The
// servers must be up: this test fails, it does not skip, without them.

#include "WritingPath.h"
#include "common/Baseline.h"
#include "common/MailServerInfo.h"
#include "common/RecordingSpeech.h"

#include "platform/Clock.h"
#include "platform/settings/AccessSettings.h"
#include "screens/inbox/InboxScreen.h"
#include "widgets/FocusRing.h"
#include "widgets/Scanner.h"

using namespace std::chrono_literals;

namespace
{

constexpr int kPace = 1500;

// The three friends of the table's screens, besides Anna and Bjørn.
const QStringList kMoreChildren = {"Cecilie", "David"};

} // namespace

class ScanningTest : public QObject
{
    Q_OBJECT

    WritingPath m_path;
    RecordingSpeech* m_speech = nullptr;
    unsigned m_smtpPort = 0;
    unsigned m_pop3Port = 0;
    QString m_domain;
    QString m_maildirBase;

    CVimloDlg& Dialog() { return m_path.Dialog(); }
    CScanner& Scanner() { return *Dialog().findChild<CScanner*>(QString(), Qt::FindDirectChildrenOnly); }
    const CFocusRing& Ring()
    {
        return *Dialog().findChild<CFocusRing*>(QString(), Qt::FindDirectChildrenOnly);
    }
    CComposeScreen* Compose() { return static_cast<CComposeScreen*>(Dialog().GetScreen(screens::Compose)); }
    CStartScreen* Start() { return static_cast<CStartScreen*>(Dialog().GetScreen(screens::Start)); }
    CPictureListBox* ListOf(int screen)
    {
        switch (screen)
        {
        case screens::Start:
            return Start()->findChild<CPictureListBox*>("users");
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

    CUser* Bjorn()
    {
        for (int i = 0; i < m_path.Stores().users.GetCount(); ++i)
        {
            CUser* user = m_path.Stores().users.GetAt(i);
            if (user->GetName() == "Bj\xf8rn")
                return user;
        }
        return nullptr;
    }

    // Presses the keys, one after the other, as the window gets them.
    void Keys(const QList<int>& keys)
    {
        for (const int key : keys)
            QTest::keyClick(Dialog().windowHandle(), Qt::Key(key));
        QCoreApplication::processEvents();
    }

    // A click of the pointer at a point of the window.
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(Dialog().windowHandle(), button, {}, at);
        QCoreApplication::processEvents();
    }

    // Scanning as the adult sets it, in use from the next look of the timer.
    // The main window's settings, as the adult's dialog would set them.
    void SetScanning(bool on, int switches = 1, platform::ScanSwitch pick = platform::ScanSwitch::Space,
                     int tremor = 0)
    {
        platform::CAccessSettings settings;
        settings.scanning = on;
        settings.switches = switches;
        settings.pick = pick;
        settings.paceMs = kPace;
        settings.tremorMs = tremor;
        Dialog().AccessSettings() = settings;
    }

    // The pace passes `steps` times, the timer looking at the clock after each.
    void Wait(platform::FakeSteadyClock& clock, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            clock.Advance(kPace);
            Scanner().Poll();
        }
        QCoreApplication::processEvents();
    }

    QRect InWindow(const QWidget* widget, const QRect& part)
    {
        return QRect(widget->mapTo(&Dialog(), part.topLeft()), part.size());
    }

    // The ring is shown around the whole of `widget` (a group offered).
    void RingAroundWhole(const QWidget* widget)
    {
        QCoreApplication::processEvents();
        QVERIFY(Ring().IsShown());
        QVERIFY(Ring().isVisible());
        QCOMPARE(Ring().Target(), InWindow(widget, widget->rect()));
    }

    // The ring is around the current row of a list.
    void RingAroundRow(const QAbstractItemView* view, int row)
    {
        QCoreApplication::processEvents();
        QVERIFY(Ring().IsShown());
        const QRect rect =
            view->visualRect(view->model()->index(row, 0)).intersected(view->viewport()->rect());
        QCOMPARE(Ring().Target(), InWindow(view->viewport(), rect));
    }

    // Anna has Cecilie and David as friends too; the start list shows all four.
    void AddChildren()
    {
        for (const QString& name : kMoreChildren)
        {
            auto user = std::make_unique<CUser>();
            user->SetName(name.toStdString());
            user->SetEmail(name.toLower().toStdString() + "@" + m_domain.toStdString());
            user->SetLanguage("Norsk");
            user->SetLocal(true, 0);
            user->SetLogin(name.toLower().toStdString());
            CUser* added = m_path.Stores().users.Add(std::move(user));
            m_path.Anna()->AddFriend(added->GetId(), "");
        }
        // Filled again, the list has its first row current as when the keys first reach it.
        CPictureListBox* children = Start()->findChild<CPictureListBox*>("users");
        children->ResetContent();
        Start()->FillList();
        children->selectionModel()->setCurrentIndex(children->model()->index(0, 0),
                                                    QItemSelectionModel::NoUpdate);
    }

    // Three messages for Bjørn, already fetched, from Anna, Cecilie and David.
    void AddMailForBjorn()
    {
        std::int64_t when = 1704103200;
        for (const char* from : {"anna", "cecilie", "david"})
        {
            auto email = std::make_unique<CEmail>();
            email->SetId(m_path.Stores().session.NewId());
            email->SetTo("bjorn@" + m_domain.toStdString());
            email->SetFrom(from + ("@" + m_domain.toStdString()));
            email->SetTime(static_cast<std::uint32_t>(when += 60));
            email->SetBody("VIMLO: anna \n");
            m_path.Stores().mailbox.Add(std::move(email));
        }
    }

    // With the keys, scanning off, from the start screen to `screen`.
    void GoTo(int screen)
    {
        if (screen == screens::Start)
            return;
        if (screen == screens::Inbox)
        {
            Keys({Qt::Key_Down, Qt::Key_Tab, Qt::Key_Space});                // Bjørn, after Anna
            Keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return}); // "Lese e-post"
            QCOMPARE(Dialog().GetCurrent(), int(screens::Inbox));
            QTRY_VERIFY_WITH_TIMEOUT(ListOf(screens::Inbox)->isVisible(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(Dialog().findChild<CPictureButton*>("back")->isEnabled(), 20000);
            QCOMPARE(ListOf(screens::Inbox)->GetCount(), 3);
            return;
        }
        Keys({Qt::Key_Space, Qt::Key_Tab, Qt::Key_Return}); // Anna
        if (screen == screens::Task)
            return;
        Keys({Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space}); // "Skrive en ny e-post"
        if (screen == screens::Recipient)
            return;
        Keys({Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Space}); // Bjørn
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
        m_speech = InstallRecordingSpeech();
    }

    void init()
    {
        platform::SetSpeechSettings({});
        QVERIFY(RunMailServerScript({"reset"}));
        QVERIFY(m_path.Open(m_domain));
        m_path.Send()->SetTickInterval(0ms);
        CInboxScreen::SetAnimationInterval(0);
        m_path.Stores().session.SetSmtpServer("127.0.0.1:" + std::to_string(m_smtpPort));
        CUser* bjorn = Bjorn();
        QVERIFY(bjorn != nullptr);
        bjorn->SetPassword("bjorn-pass");
        bjorn->SetPop3Server("pop3://127.0.0.1:" + std::to_string(m_pop3Port));
        m_speech->Clear();
    }

    void cleanup()
    {
        m_path.Close();
        platform::SetSpeechSettings({});
    }

    void cleanupTestCase()
    {
        CInboxScreen::SetAnimationInterval(CInboxScreen::kAnimationInterval);
        RunMailServerScript({"reset"});
    }

    // On each child's screen: the switch picks the list, the ring is on the
    // first item, and after N steps of the pace the switch picks item N; each
    // step says what the ring is on.
    void picksTheItemAfterSteps_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("said");   // the last thing said, before the pick
        QTest::addColumn<QString>("chosen"); // the row chosen; on the canvas, what is on it
        QTest::newRow("start, the first") << int(screens::Start) << 0 << "nb: Anna"
                                          << "0";
        QTest::newRow("start, the third") << int(screens::Start) << 2 << "nb: Cecilie"
                                          << "2";
        QTest::newRow("start, the last") << int(screens::Start) << 3 << "nb: David"
                                         << "3";
        QTest::newRow("task, write") << int(screens::Task) << 0 << "nb: Skrive en ny e-post"
                                     << "0";
        QTest::newRow("task, read") << int(screens::Task) << 1 << "nb: Lese e-post"
                                    << "1";
        QTest::newRow("recipient, the first") << int(screens::Recipient) << 0 << "nb: Bj\u00f8rn"
                                              << "0";
        QTest::newRow("recipient, the third") << int(screens::Recipient) << 2 << "nb: David"
                                              << "2";
        QTest::newRow("compose, the first symbol") << int(screens::Compose) << 0 << "nb: anna"
                                                   << "0:0/0";
        QTest::newRow("compose, the third symbol") << int(screens::Compose) << 2 << "nb: bl\u00e5b\u00e6r"
                                                   << "0:0/2";
        QTest::newRow("inbox, the first") << int(screens::Inbox) << 0 << ""
                                          << "0";
        QTest::newRow("inbox, the third") << int(screens::Inbox) << 2 << ""
                                          << "2";
    }

    void picksTheItemAfterSteps()
    {
        QFETCH(int, screen);
        QFETCH(int, steps);
        QFETCH(QString, said);
        QFETCH(QString, chosen);
        platform::FakeSteadyClock clock;
        AddChildren();
        AddMailForBjorn();
        GoTo(screen);
        QCOMPARE(Dialog().GetCurrent(), screen);
        SetScanning(true);
        Scanner().Poll();
        QVERIFY(Ring().IsScanning());
        m_speech->Clear();
        m_path.Sounds().clear();

        QAbstractItemView* list =
            screen == screens::Compose
                ? static_cast<QAbstractItemView*>(Compose()->findChild<CSymbolListCtrl*>("symbols"))
                : ListOf(screen);
        if (screen == screens::Compose)
        {
            // The categories first, then the symbols, each as one group.
            QCOMPARE(Scanner().GetGroup(), Compose()->findChild<QListWidget*>("categories"));
            RingAroundWhole(Compose()->findChild<QListWidget*>("categories"));
            Wait(clock, 1);
            QCOMPARE(m_path.Sounds(), QStringList({"stop", "play tick.wav"}));
        }
        QCOMPARE(Scanner().GetGroup(), list);
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Groups);
        RingAroundWhole(list);
        // Nothing is picked before the switch, however long it waits.
        if (screen != screens::Compose)
            QCOMPARE(ListOf(screen)->GetCurSel(), -1);

        Keys({Qt::Key_Space});
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Items);
        QCOMPARE(Scanner().GetItem(), 0);
        RingAroundRow(list, 0);
        Wait(clock, steps);
        QCOMPARE(Scanner().GetItem(), steps);
        QCOMPARE(list->currentIndex().row(), steps);
        RingAroundRow(list, steps);
        QCOMPARE(m_speech->said.size(), steps + 1);
        const QString expected =
            screen == screens::Inbox ? "nb: " + ListOf(screen)->GetItemData(steps)->m_strText : said;
        QCOMPARE(m_speech->said.last(), expected);
        // Stepping only moves the ring: nothing is chosen yet.
        if (screen != screens::Compose)
            QCOMPARE(ListOf(screen)->GetCurSel(), -1);
        QVERIFY(!Dialog().findChild<CPictureButton*>("next")->isEnabled());

        Keys({Qt::Key_Space});
        if (screen == screens::Compose)
        {
            QCOMPARE(m_path.PlacedSymbols(), chosen);
            // The symbols keep the scan: a message has several. The next
            // step offers the way out, the one after goes on from the next symbol.
            QCOMPARE(Scanner().GetLevel(), CScanner::Level::Items);
            QCOMPARE(Scanner().GetGroup(), list);
            RingAroundRow(list, steps);
            Wait(clock, 1);
            QCOMPARE(Scanner().GetItem(), 3);
            RingAroundWhole(list);
            Wait(clock, 1);
            QCOMPARE(Scanner().GetItem(), (steps + 1) % 3);
            RingAroundRow(list, (steps + 1) % 3);
        }
        else
        {
            QCOMPARE(QString::number(ListOf(screen)->GetCurSel()), chosen);
            // A choice is made: the scan goes on with Next, now on.
            QCOMPARE(Scanner().GetLevel(), CScanner::Level::Groups);
            QCOMPARE(Scanner().GetGroup(), Dialog().findChild<CPictureButton*>("next"));
            RingAroundWhole(Dialog().findChild<CPictureButton*>("next"));
        }
        QVERIFY(Dialog().findChild<CPictureButton*>("next")->isEnabled());
        QCOMPARE(Dialog().GetCurrent(), screen);
    }

    // With speech off each step ticks; with speech on, what has no word ticks too.
    void ticksWithoutSpeech()
    {
        platform::FakeSteadyClock clock;
        platform::CSpeechSettings quiet;
        quiet.enabled = false;
        platform::SetSpeechSettings(quiet);
        SetScanning(true);
        Scanner().Poll();
        m_path.Sounds().clear();
        Keys({Qt::Key_Space});
        Wait(clock, 1);
        QCOMPARE(m_path.Sounds(), QStringList({"stop", "play tick.wav", "stop", "play tick.wav"}));
        QCOMPARE(m_speech->said, QStringList());
    }

    // Two switches: one steps, the other picks, and nothing moves by itself.
    void twoSwitches_data()
    {
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("step");
        QTest::newRow("space picks, enter steps") << int(platform::ScanSwitch::Space) << int(Qt::Key_Return);
        QTest::newRow("enter picks, space steps") << int(platform::ScanSwitch::Enter) << int(Qt::Key_Space);
    }

    void twoSwitches()
    {
        QFETCH(int, pick);
        QFETCH(int, step);
        const int pickKey = pick == int(platform::ScanSwitch::Space) ? Qt::Key_Space : Qt::Key_Return;
        platform::FakeSteadyClock clock;
        AddChildren();
        SetScanning(true, 2, platform::ScanSwitch(pick));
        Scanner().Poll();
        CPictureListBox* children = ListOf(screens::Start);
        QCOMPARE(Scanner().GetGroup(), children);
        Wait(clock, 5);
        QCOMPARE(Scanner().GetGroup(), children);
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Groups);
        // The step switch goes on to the next group; with Next and Back off,
        // and the adult's buttons never offered, the list is the only one.
        Keys({step});
        QCOMPARE(Scanner().GetGroup(), children);
        RingAroundWhole(children);
        Keys({pickKey});
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Items);
        Keys({step, step});
        QCOMPARE(Scanner().GetItem(), 2);
        Wait(clock, 5);
        QCOMPARE(Scanner().GetItem(), 2);
        QCOMPARE(children->GetCurSel(), -1);
        Keys({pickKey});
        QCOMPARE(children->GetCurSel(), 2);
        QCOMPARE(Scanner().GetGroup(), Dialog().findChild<CPictureButton*>("next"));
        // The list and Next; the set-up and quit buttons are not in the round.
        Keys({step});
        QCOMPARE(Scanner().GetGroup(), children);
        Keys({step});
        QCOMPARE(Scanner().GetGroup(), Dialog().findChild<CPictureButton*>("next"));
        Keys({pickKey});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Task));
        QCOMPARE(m_path.Stores().session.GetCurrentUser()->GetName(), std::string("Cecilie"));
        // On the new screen the scan starts again on its list.
        QCOMPARE(Scanner().GetGroup(), ListOf(screens::Task));
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Groups);
    }

    // A hand that shakes: a second press within the tremor time is let go by.
    void pressesWithinTheTremorTimeAreOne()
    {
        platform::FakeSteadyClock clock;
        AddChildren();
        SetScanning(true, 2, platform::ScanSwitch::Space, 400);
        Scanner().Poll();
        Keys({Qt::Key_Space, Qt::Key_Return, Qt::Key_Return});
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Items);
        QCOMPARE(Scanner().GetItem(), 0);
        clock.Advance(400);
        Keys({Qt::Key_Return});
        QCOMPARE(Scanner().GetItem(), 1);
        clock.Advance(399);
        Keys({Qt::Key_Return});
        QCOMPARE(Scanner().GetItem(), 1);
        clock.Advance(1);
        Keys({Qt::Key_Return});
        QCOMPARE(Scanner().GetItem(), 2);
    }

    // A mouse button as the switch: a click anywhere picks what the ring is
    // on, not what is under the pointer; with two, the right button steps.
    void mouseButtonSwitch_data()
    {
        QTest::addColumn<int>("switches");
        QTest::newRow("one switch") << 1;
        QTest::newRow("two switches") << 2;
    }

    void mouseButtonSwitch()
    {
        QFETCH(int, switches);
        platform::FakeSteadyClock clock;
        AddChildren();
        SetScanning(true, switches, platform::ScanSwitch::Mouse);
        Scanner().Poll();
        CPictureListBox* children = ListOf(screens::Start);
        // On the quit button: the program must not end.
        const QPoint quit = Start()->findChild<CPictureButton*>("quit")->mapTo(&Dialog(), QPoint(10, 10));
        const QPoint row3 =
            children->viewport()->mapTo(&Dialog(), children->visualItemRect(children->item(3)).center());
        Click(quit);
        QVERIFY(Dialog().isVisible());
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Items);
        QCOMPARE(Scanner().GetItem(), 0);
        if (switches == 1)
            Wait(clock, 1);
        else
        {
            Wait(clock, 3);
            Click(quit, Qt::RightButton);
        }
        QCOMPARE(Scanner().GetItem(), 1);
        QVERIFY(Ring().IsShown());
        // On the fourth row: the second is picked, the ring stays.
        Click(row3);
        QCOMPARE(children->GetCurSel(), 1);
        QVERIFY(Ring().IsShown());
        QCOMPARE(Scanner().GetGroup(), Dialog().findChild<CPictureButton*>("next"));
        Click(quit);
        QCOMPARE(Dialog().GetCurrent(), int(screens::Task));
    }

    // Out of a group again: the step after the last item (the ring around the
    // group), or the items going round twice without a pick.
    void backOutOfAGroup_data()
    {
        QTest::addColumn<bool>("pickTheWayOut");
        QTest::newRow("the step after the last item") << true;
        QTest::newRow("two rounds without a pick") << false;
    }

    void backOutOfAGroup()
    {
        QFETCH(bool, pickTheWayOut);
        platform::FakeSteadyClock clock;
        GoTo(screens::Compose);
        SetScanning(true);
        Scanner().Poll();
        Wait(clock, 1);
        CSymbolListCtrl* symbols = Compose()->findChild<CSymbolListCtrl*>("symbols");
        QCOMPARE(Scanner().GetGroup(), symbols);
        Keys({Qt::Key_Space});
        Wait(clock, 3);
        // Three symbols, then the way out.
        QCOMPARE(Scanner().GetItem(), 3);
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Items);
        RingAroundWhole(symbols);
        if (pickTheWayOut)
            Keys({Qt::Key_Space});
        else
        {
            Wait(clock, 4);
            QCOMPARE(Scanner().GetLevel(), CScanner::Level::Items);
            QCOMPARE(Scanner().GetItem(), 3);
            Wait(clock, 1);
        }
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Groups);
        QCOMPARE(Scanner().GetGroup(), symbols);
        RingAroundWhole(symbols);
        QCOMPARE(m_path.PlacedSymbols(), QString());
        // On to the places.
        Wait(clock, 1);
        QCOMPARE(Scanner().GetGroup(), Compose()->findChild<CMessageCanvas*>("canvas"));
    }

    // What the child sees: the ring around the symbols as a group, then
    // around one symbol, and on a place of the canvas.
    void ringLooks()
    {
        platform::FakeSteadyClock clock;
        GoTo(screens::Compose);
        SetScanning(true);
        Scanner().Poll();
        Wait(clock, 1);
        const auto look = [this](const QString& name)
        {
            QCoreApplication::processEvents();
            const QRect compose = InWindow(Compose(), Compose()->rect());
            return CompareWithBaseline(Dialog().grab(compose).toImage(),
                                       QStringLiteral(VIMLO_TEST_DATA "/baseline/") + name,
                                       QCoreApplication::applicationDirPath());
        };
        QString problem = look("scanning-group.png");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        Keys({Qt::Key_Space});
        Wait(clock, 1);
        problem = look("scanning-item.png");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Bjarne onto the first place; then out to the places, and on the second.
        Keys({Qt::Key_Space});
        QCOMPARE(m_path.PlacedSymbols(), QString("0:0/1"));
        Wait(clock, 1);
        Keys({Qt::Key_Space});
        Wait(clock, 1);
        Keys({Qt::Key_Space});
        Wait(clock, 1);
        QCOMPARE(Scanner().GetGroup(), Compose()->findChild<CMessageCanvas*>("canvas"));
        QCOMPARE(Compose()->findChild<CMessageCanvas*>("canvas")->GetCurrent(), 1);
        QCOMPARE(Ring().Target(),
                 InWindow(Compose()->findChild<CMessageCanvas*>("canvas"),
                          Compose()->findChild<CMessageCanvas*>("canvas")->GetSlot(1).m_rect));
        problem = look("scanning-place.png");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The adult's buttons are never offered, but Tab reaches them at an
    // adult's pace: the scan waits while the keys have the focus there, and
    // Space or Enter (whichever is no switch) presses the button.
    void tabReachesTheAdultsButtons_data()
    {
        QTest::addColumn<int>("switches");
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("press"); // the key that presses the quit button
        QTest::newRow("one switch, Space picks")
            << 1 << int(platform::ScanSwitch::Space) << int(Qt::Key_Return);
        QTest::newRow("one switch, Enter picks")
            << 1 << int(platform::ScanSwitch::Enter) << int(Qt::Key_Space);
        QTest::newRow("two switches, a mouse button picks")
            << 2 << int(platform::ScanSwitch::Mouse) << int(Qt::Key_Space);
    }

    void tabReachesTheAdultsButtons()
    {
        QFETCH(int, switches);
        QFETCH(int, pick);
        QFETCH(int, press);
        platform::FakeSteadyClock clock;
        SetScanning(true, switches, platform::ScanSwitch(pick));
        Scanner().Poll();
        QCOMPARE(Scanner().GetGroup(), ListOf(screens::Start));
        Keys({Qt::Key_Tab});
        QCOMPARE(Dialog().focusWidget(), Start()->findChild<CPictureButton*>("userSetup"));
        // A key a second and a half: the ring stays where the keys put it.
        Wait(clock, 2);
        QCOMPARE(Dialog().focusWidget(), Start()->findChild<CPictureButton*>("userSetup"));
        RingAroundWhole(Start()->findChild<CPictureButton*>("userSetup"));
        Keys({Qt::Key_Tab});
        Wait(clock, 3);
        QCOMPARE(Dialog().focusWidget(), Start()->findChild<CPictureButton*>("quit"));
        RingAroundWhole(Start()->findChild<CPictureButton*>("quit"));
        QVERIFY(Dialog().isVisible());
        Keys({press});
        QVERIFY(!Dialog().isVisible());
        QCOMPARE(Dialog().result(), int(QDialog::Accepted));
    }

    // Once the adult has left the keys alone a while, the scan takes the
    // focus back; a switch pressed before that brings it back at once and
    // does nothing else, since the ring was not on what the scan offers.
    void theScanTakesTheFocusBack_data()
    {
        QTest::addColumn<bool>("byTheSwitch");
        QTest::newRow("after the wait") << false;
        QTest::newRow("at a press of the switch") << true;
    }

    void theScanTakesTheFocusBack()
    {
        QFETCH(bool, byTheSwitch);
        platform::FakeSteadyClock clock;
        int setups = 0;
        Start()->SetUserSetup([&setups] { ++setups; });
        SetScanning(true);
        Scanner().Poll();
        CPictureListBox* children = ListOf(screens::Start);
        Keys({Qt::Key_Tab});
        QCOMPARE(Dialog().focusWidget(), Start()->findChild<CPictureButton*>("userSetup"));
        if (byTheSwitch)
            Keys({Qt::Key_Space});
        else
        {
            clock.Advance(CScanner::kAdultWaitMs - 1);
            Scanner().Poll();
            QCOMPARE(Dialog().focusWidget(), Start()->findChild<CPictureButton*>("userSetup"));
            clock.Advance(1);
            Scanner().Poll();
        }
        QCOMPARE(Dialog().focusWidget(), children);
        QCOMPARE(Scanner().GetGroup(), children);
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Groups);
        RingAroundWhole(children);
        QCOMPARE(setups, 0);
        // The scan goes on as before: the switch picks the list.
        clock.Advance(1000);
        Keys({Qt::Key_Space});
        QCOMPARE(Scanner().GetLevel(), CScanner::Level::Items);
        QCOMPARE(setups, 0);
    }

    // With two switches nothing steps by itself: after the adult's set-up,
    // opened with the pointer, the ring does not stay on the set-up button.
    void twoSwitchesTakeTheFocusBackAfterTheSetUp()
    {
        platform::FakeSteadyClock clock;
        int setups = 0;
        Start()->SetUserSetup(
            [this, &setups]
            {
                ++setups;
                // The adult's dialog, closed again by the adult.
                QDialog setup(&Dialog());
                QTimer::singleShot(0, &setup, &QDialog::accept);
                setup.exec();
            });
        SetScanning(true, 2);
        Scanner().Poll();
        Click(Start()->findChild<CPictureButton*>("userSetup")->mapTo(&Dialog(), QPoint(10, 10)));
        QCOMPARE(setups, 1);
        QTRY_COMPARE(Dialog().focusWidget(), Start()->findChild<CPictureButton*>("userSetup"));
        Scanner().Poll();
        QCOMPARE(Dialog().focusWidget(), Start()->findChild<CPictureButton*>("userSetup"));
        clock.Advance(CScanner::kAdultWaitMs);
        Scanner().Poll();
        QCOMPARE(Dialog().focusWidget(), ListOf(screens::Start));
        RingAroundWhole(ListOf(screens::Start));
    }

    // With one switch alone, from the start screen to a sent message, and
    // the message says what was picked.
    void writeAndSendWithOneSwitch()
    {
        platform::FakeSteadyClock clock;
        SetScanning(true);
        Scanner().Poll();
        CPictureListBox* children = ListOf(screens::Start);
        QCOMPARE(Scanner().GetGroup(), children);
        Keys({Qt::Key_Space, Qt::Key_Space}); // the list, Anna
        QCOMPARE(m_speech->said, QStringList({"nb: Anna", "nb: Anna"}));
        Keys({Qt::Key_Space}); // Next
        QCOMPARE(Dialog().GetCurrent(), int(screens::Task));
        Keys({Qt::Key_Space, Qt::Key_Space, Qt::Key_Space}); // the list, "Skrive en ny e-post", Next
        QCOMPARE(Dialog().GetCurrent(), int(screens::Recipient));
        Keys({Qt::Key_Space, Qt::Key_Space, Qt::Key_Space}); // the list, Bjørn, Next
        QCOMPARE(Dialog().GetCurrent(), int(screens::Compose));
        QCOMPARE(m_path.Stores().session.GetRecipient()->GetName(), std::string("Bj\xf8rn"));
        // Symbols: the second, then the third; then out and on to Next.
        Wait(clock, 1);
        Keys({Qt::Key_Space});
        Wait(clock, 1);
        Keys({Qt::Key_Space});
        Wait(clock, 2); // the way out is offered, then the next symbol
        Keys({Qt::Key_Space});
        QCOMPARE(m_path.PlacedSymbols(), QString("0:0/1 1:0/2"));
        Wait(clock, 1);
        Keys({Qt::Key_Space}); // the way out, offered after the pick
        Wait(clock, 2);        // the places, Next
        QCOMPARE(Scanner().GetGroup(), Dialog().findChild<CPictureButton*>("next"));
        Keys({Qt::Key_Space});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Send));
        QTRY_VERIFY_WITH_TIMEOUT(Dialog().findChild<CPictureButton*>("next")->isEnabled(), 20000);
        QCOMPARE(m_path.messages, QList<QByteArray>());
        const QStringList files = WaitForMaildirFiles(m_maildirBase + "/bjorn", 1);
        QCOMPARE(files.size(), 1);
        QFile stored(files.first());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll().contains("\n\nVIMLO: bjarne bl\xe5"
                                          "b\xe6r \n"));
        // Next, the only thing to pick, leads back to the start.
        Keys({Qt::Key_Space});
        QCOMPARE(Dialog().GetCurrent(), int(screens::Start));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ScanningTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ScanningTest.moc"
