// Letters with one friend, in the real main window: Bjorn chooses a friend's
// picture in the inbox and sees only the letters between the two of them,
// his own (from the sent letters) and the friend's, the last written first,
// each with its symbols; his own on the right. Long lists are paged with the
// page buttons; reading a letter moves no row; Back from a letter returns to
// the same list at the same place; his own letter opens as his, with no
// answer and no bin. The letters are already in the stores (as after a
// restart); the inbox fetches from the real Dovecot that
// tests/mailserver/mailserver.sh runs, where bjorn's Maildir is empty.

#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Text.h"
#include "screens/inbox/InboxScreen.h"
#include "screens/inbox/MailDate.h"
#include "screens/inbox/MessageScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "widgets/ChoiceButton.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include "ReadingView.h"
#include "common/MailServerInfo.h"
#include "common/ProgramWindow.h"
#include "common/RecordingSound.h"
#include "common/RecordingSpeech.h"
#include "common/WindowPointer.h"
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>

#include <QtTest>

#include <functional>

namespace
{

const QStringList kSymbolFiles = {"hum_a.bmp", "hum_bo.bmp", "food_f.bmp", "food_g.bmp"};
const QByteArray kNorsk = "Norsk\nhum_a anna\nhum_bo bjarne\nfood_f fisk\nfood_g gulrot\n";
const QByteArray kEnglish = "English\nhum_a ann\nhum_bo bob\nfood_f fish\nfood_g carrot\n";

// The colours of the persons' pictures, so that a test can tell who is drawn where.
const QColor kBjornColour(40, 160, 60);
const QColor kMormorColour(200, 40, 40);
const QColor kAnnaColour(250, 200, 40);

constexpr std::uint32_t kDay = 24 * 3600;
constexpr std::uint32_t kFirstDay = 1767225600; // 2026-01-01 00:00 UTC

// What a row of the list is: whose letter, its date, its symbols' files.
QString RowText(const PictureItem& row)
{
    QStringList symbols;
    for (const QString& file : row.m_arrSymbolFiles)
        symbols << QFileInfo(file).baseName();
    return QString(row.m_bOwn ? "own " : "") + row.m_strText + " " + row.m_strDetail + " [" +
           symbols.join(' ') + "]";
}

} // namespace

class FriendLettersTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;
    RecordingSpeech* m_speech = nullptr;
    QStringList m_messages;
    unsigned m_pop3Port = 0;

    QString Folder() const { return m_dir.path() + "/"; }
    CInboxScreen* Inbox() const { return static_cast<CInboxScreen*>(m_dialog->GetScreen(screens::Inbox)); }
    CMessageScreen* Message() const
    {
        return static_cast<CMessageScreen*>(m_dialog->GetScreen(screens::Message));
    }
    CPictureListBox* List() const { return Inbox()->findChild<CPictureListBox*>("mailList"); }
    CPictureButton* Next() const { return m_dialog->findChild<CPictureButton*>("next"); }
    CPictureButton* Back() const { return m_dialog->findChild<CPictureButton*>("back"); }
    CChoiceButton* Page(const char* name) const { return Inbox()->findChild<CChoiceButton*>(name); }
    // The inbox's picture of the friend named, as Bjorn sees it.
    CChoiceButton* FriendButton(const QString& name) const
    {
        for (CChoiceButton* button : Inbox()->findChildren<CChoiceButton*>("friendButton"))
            if (button->text() == name && button->isVisible())
                return button;
        return nullptr;
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < List()->GetCount(); ++i)
            rows << RowText(*List()->GetItemData(i));
        return rows;
    }
    // The rows the list shows whole, top to bottom.
    QList<int> VisibleRows() const
    {
        QList<int> rows;
        for (int i = 0; i < List()->GetCount(); ++i)
            if (List()->viewport()->rect().contains(List()->visualItemRect(List()->item(i))))
                rows << i;
        return rows;
    }
    static QString Date(std::uint32_t time) { return QString::fromLatin1(FormatMailDate(time).c_str()); }

    // Store files with Bjorn and his friends Mormor and Anna, and Per, who is
    // no friend of his; `mormorLanguage` is the one Mormor's letters are
    // written in. `fill` puts the letters in the stores. Then the main
    // window on the start screen.
    void Open(const std::function<void(CStores&)>& fill, const std::string& mormorLanguage = "Norsk")
    {
        QVERIFY(QDir::setCurrent(m_dir.path()));
        for (const QString& name : QDir(m_dir.path()).entryList({"*.vimlo*"}, QDir::Files))
            QFile::remove(m_dir.filePath(name));
        {
            CStores stores;
            stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
            stores.mailbox.SetFileName(m_dir.filePath("emails.vimlo").toStdString());
            auto add =
                [&](const char* name, const char* login, const char* picture, const std::string& language)
            {
                auto user = std::make_unique<CUser>();
                user->SetName(name);
                user->SetEmail(std::string(login) + "@vimlo.test");
                user->SetLanguage(language);
                user->SetLocal(true, 0);
                user->SetLogin(login);
                user->SetPassword(std::string(login) + "-pass");
                user->SetPop3Server("pop3://127.0.0.1:" + std::to_string(m_pop3Port));
                user->SetPath(picture);
                return stores.users.Add(std::move(user));
            };
            CUser* bjorn = add("Bjorn", "bjorn", "bjorn.bmp", "Norsk");
            CUser* mormor = add("Mormor", "mormor", "mormor.bmp", mormorLanguage);
            CUser* anna = add("Anna", "anna", "anna.bmp", "Norsk");
            add("Per", "per", "", "Norsk");
            bjorn->AddFriend(mormor->GetId(), "");
            bjorn->AddFriend(anna->GetId(), "");
            stores.users.Save();
            fill(stores);
            stores.mailbox.Save();
            stores.sent.Save();
        }
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, Folder());
        QVERIFY(ShowMainWindow(*m_dialog));
    }
    static void Received(CStores& stores, const char* from, std::uint32_t time, const char* body,
                         const char* to = "bjorn@vimlo.test")
    {
        auto letter = std::make_unique<CEmail>();
        letter->SetTo(to);
        letter->SetFrom(from);
        letter->SetTime(time);
        letter->SetBody(body);
        stores.mailbox.Add(std::move(letter));
    }
    static void Sent(CStores& stores, const char* to, std::uint32_t time, const char* line,
                     const char* from = "bjorn@vimlo.test")
    {
        stores.sent.Add(from, to, line, time, std::string(from) + std::to_string(time) + to);
    }

    // From the start screen as Bjorn to his inbox, once the mail is fetched.
    void GoToInbox()
    {
        auto* start = static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start));
        ClickPictureRow(start->findChild<CPictureListBox*>("users"), "Bjorn");
        ClickButton(Next());
        auto* task = static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task));
        ClickPictureRow(task->findChild<CPictureListBox*>("tasks"), "Lese e-post");
        ClickButton(Next());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        WaitForList();
    }
    void WaitForList() { QTRY_VERIFY_WITH_TIMEOUT(List()->isVisible() && !Inbox()->IsFetching(), 20000); }
    void ChooseFriend(const QString& name)
    {
        CChoiceButton* button = FriendButton(name);
        QVERIFY2(button != nullptr, qPrintable(name));
        ClickButton(button);
        QVERIFY(button->isChecked());
    }
    void ClickRow(int row)
    {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(List()->item(row)).center());
    }

    // 200 letters over four weeks, two hours apart: from Mormor, from Anna
    // and Bjorn's own to each of them, in turn, filed in a scrambled order.
    static void FourWeeks(CStores& stores)
    {
        constexpr int kLetters = 200;
        for (int n = 0; n < kLetters; ++n)
        {
            const int i = n * 7919 % kLetters;
            const std::uint32_t when = kFirstDay + static_cast<std::uint32_t>(i) * 3 * 3600;
            switch (i % 4)
            {
            case 0:
                Received(stores, "mormor@vimlo.test", when, "VIMLO: fisk gulrot ");
                break;
            case 1:
                Received(stores, "anna@vimlo.test", when, "VIMLO: anna ");
                break;
            case 2:
                Sent(stores, "mormor@vimlo.test", when, "VIMLO: bjarne fisk ");
                break;
            default:
                Sent(stores, "anna@vimlo.test", when, "VIMLO: gulrot ");
                break;
            }
        }
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        InstallRecordingSound();
        m_speech = InstallRecordingSpeech();
        platform::SetMessageHandler([this](const std::string& text)
                                    { m_messages << platform::FromCp1252(text); });
        CInboxScreen::SetAnimationInterval(0);
        QString missing;
        const std::optional<MailServerInfo> info = ReadyMailServers({"POP3_PORT"}, missing);
        QVERIFY2(info, qPrintable(missing));
        m_pop3Port = info->Port("POP3_PORT");
        QVERIFY(m_pop3Port > 0);
        QVERIFY(RunMailServerScript({"reset"}));
        QDir(m_dir.path()).mkpath("Symbols");
        QDir(m_dir.path()).mkpath("Languages");
        QVERIFY(WriteSymbolPictures(m_dir.filePath("Symbols"), kSymbolFiles, 60));
        for (const auto& [file, colour] :
             {std::pair{"bjorn.bmp", kBjornColour}, std::pair{"mormor.bmp", kMormorColour},
              std::pair{"anna.bmp", kAnnaColour}})
        {
            QImage picture(80, 80, QImage::Format_RGB32);
            picture.fill(colour);
            QVERIFY(picture.save(m_dir.filePath(file)));
        }
        for (const auto& [file, text] :
             {std::pair{"norsk.language", kNorsk}, std::pair{"english.language", kEnglish}})
        {
            QFile language(m_dir.filePath(QString("Languages/") + file));
            QVERIFY(language.open(QIODevice::WriteOnly));
            language.write(text);
        }
    }

    void init() { m_messages.clear(); }

    void cleanup()
    {
        m_dialog.reset();
        m_stores.reset();
        QCOMPARE(m_messages, QStringList());
    }

    void cleanupTestCase() { RunMailServerScript({"reset"}); }

    // Mormor's letters and Bjorn's to her, in the order written, the last
    // first, each with its symbols, his on the right; nobody else's: not
    // Anna's, not Per's, not Mormor's to Anna, not Anna's own sent letter to
    // Mormor. A letter Mormor writes in English shows its symbols all the
    // same, and so does his to her, written in her language. The friend's
    // name is said as she is chosen; the pile lists all his letters again.
    void oneFriendsLettersInTheOrderWritten_data()
    {
        QTest::addColumn<QByteArray>("language"); // Mormor's
        QTest::addColumn<QByteArray>("his");      // the line of Bjorn's letter to her, in her language
        QTest::newRow("Norwegian") << QByteArray("Norsk") << QByteArray("VIMLO: bjarne anna ");
        QTest::newRow("English") << QByteArray("English") << QByteArray("VIMLO: bob ann ");
    }
    void oneFriendsLettersInTheOrderWritten()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, his);
        // Her Vimlo writes to him in his language.
        const char* hers = "VIMLO: fisk gulrot ";
        Open(
            [&](CStores& stores)
            {
                // Filed in another order than written.
                Received(stores, "mormor@vimlo.test", kFirstDay + 3 * kDay, hers);
                Received(stores, "anna@vimlo.test", kFirstDay + 2 * kDay, "VIMLO: anna ");
                Received(stores, "Mormor@Vimlo.Test", kFirstDay + 1 * kDay, hers);
                Received(stores, "per@vimlo.test", kFirstDay + 4 * kDay, "VIMLO: fisk ");
                Received(stores, "mormor@vimlo.test", kFirstDay + 5 * kDay, "VIMLO: fisk ",
                         "anna@vimlo.test");
                Sent(stores, "mormor@vimlo.test", kFirstDay + 2 * kDay + 60, his.constData());
                Sent(stores, "anna@vimlo.test", kFirstDay + 6 * kDay, "VIMLO: gulrot ");
                Sent(stores, "mormor@vimlo.test", kFirstDay + 7 * kDay, "VIMLO: anna ", "anna@vimlo.test");
            },
            language.toStdString());
        GoToInbox();
        const QStringList all = {
            "Per " + Date(kFirstDay + 4 * kDay) + " []", "Mormor " + Date(kFirstDay + 3 * kDay) + " []",
            "Anna " + Date(kFirstDay + 2 * kDay) + " []", "Mormor " + Date(kFirstDay + 1 * kDay) + " []"};
        QCOMPARE(Rows(), all);
        QVERIFY(Inbox()->findChild<CChoiceButton*>("allLetters")->isChecked());
        QVERIFY(FriendButton("Per") == nullptr);

        m_speech->Clear();
        ChooseFriend("Mormor");
        QCOMPARE(m_speech->said, QStringList({"nb: Mormor"}));
        QVERIFY(!Inbox()->findChild<CChoiceButton*>("allLetters")->isChecked());
        QCOMPARE(Rows(), QStringList({"Mormor " + Date(kFirstDay + 3 * kDay) + " [food_f food_g]",
                                      "own Bjorn " + Date(kFirstDay + 2 * kDay + 60) + " [hum_bo hum_a]",
                                      "Mormor " + Date(kFirstDay + 1 * kDay) + " [food_f food_g]"}));
        // The friend's letters show her picture, his his own.
        QCOMPARE(List()->GetItemData(0)->m_dcPicture.toImage().pixelColor(40, 40), kMormorColour);
        QCOMPARE(List()->GetItemData(1)->m_dcPicture.toImage().pixelColor(40, 40), kBjornColour);
        // Drawn so: her picture at the row's left, his at its right.
        const QImage shown = List()->viewport()->grab().toImage();
        const QRect hersRow = List()->visualItemRect(List()->item(0));
        const QRect hisRow = List()->visualItemRect(List()->item(1));
        QCOMPARE(shown.pixelColor(hersRow.left() + 50, hersRow.top() + 50), kMormorColour);
        QCOMPARE(shown.pixelColor(hisRow.right() - 50, hisRow.top() + 50), kBjornColour);
        QCOMPARE(shown.pixelColor(hisRow.left() + 50, hisRow.top() + 50), CPictureListBox::kOwnFill);

        ChooseFriend("Anna");
        QCOMPARE(m_speech->said, QStringList({"nb: Mormor", "nb: Anna"}));
        QCOMPARE(Rows(), QStringList({"own Bjorn " + Date(kFirstDay + 6 * kDay) + " [food_g]",
                                      "Anna " + Date(kFirstDay + 2 * kDay) + " [hum_a]"}));

        ClickButton(Inbox()->findChild<CChoiceButton*>("allLetters"));
        QCOMPARE(Rows(), all);
        QVERIFY(!FriendButton("Anna")->isChecked());
    }

    // 200 letters over four weeks: the oldest is reached with one press of a
    // page button, all of them with one friend or without, and every page
    // of rows a page button moves is the next in order. The rows are large.
    void pagingReachesTheOldest_data()
    {
        QTest::addColumn<QString>("friendName"); // empty: all letters
        QTest::addColumn<int>("count");
        QTest::newRow("all letters") << QString() << 100;
        QTest::newRow("with Mormor") << QString("Mormor") << 100;
    }
    void pagingReachesTheOldest()
    {
        QFETCH(QString, friendName);
        QFETCH(int, count);
        Open(FourWeeks);
        GoToInbox();
        if (!friendName.isEmpty())
            ChooseFriend(friendName);
        QCOMPARE(List()->GetCount(), count);
        QVERIFY(List()->visualItemRect(List()->item(0)).height() >= 100);
        for (const char* name : {"pageTop", "pageUp", "pageDown", "pageBottom"})
        {
            QVERIFY(Page(name)->isVisible());
            QVERIFY(Page(name)->width() >= 100 && Page(name)->height() >= 100);
        }
        QVERIFY(!Page("pageTop")->isEnabled());
        QVERIFY(!Page("pageUp")->isEnabled());
        const QList<int> first = VisibleRows();
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.front(), 0);

        // A page on: the next rows, none skipped.
        ClickButton(Page("pageDown"));
        const QList<int> second = VisibleRows();
        QVERIFY(!second.isEmpty());
        QCOMPARE(second.front(), first.back() + 1);
        QVERIFY(Page("pageUp")->isEnabled());

        // One press to the oldest, the last row.
        ClickButton(Page("pageBottom"));
        QVERIFY(VisibleRows().contains(count - 1));
        QVERIFY(!Page("pageDown")->isEnabled());
        QVERIFY(!Page("pageBottom")->isEnabled());
        // Every row with its own date, the last written first, down to the first.
        QStringList expected;
        for (int i = 199; i >= 0; --i)
            if (friendName.isEmpty() ? i % 4 < 2 : i % 2 == 0)
                expected << Date(kFirstDay + static_cast<std::uint32_t>(i) * 3 * 3600);
        QStringList dates;
        for (int i = 0; i < count; ++i)
            dates << List()->GetItemData(i)->m_strDetail;
        QCOMPARE(dates, expected);
        QCOMPARE(dates.back(), Date(kFirstDay));

        // And back up, a page and then to the top.
        ClickButton(Page("pageUp"));
        QVERIFY(!VisibleRows().contains(count - 1));
        ClickButton(Page("pageTop"));
        QCOMPARE(VisibleRows().front(), 0);
    }

    // Bjorn opens a letter in the middle of the list, all of them or only
    // Mormor's, and goes back: the same list, at the same place, every row
    // where it was; only the opened one now says it was read.
    void readingMovesNoRowAndBackKeepsThePlace_data()
    {
        QTest::addColumn<QString>("friendName"); // empty: all letters
        QTest::newRow("all letters") << QString();
        QTest::newRow("with Mormor") << QString("Mormor");
    }
    void readingMovesNoRowAndBackKeepsThePlace()
    {
        QFETCH(QString, friendName);
        Open(FourWeeks);
        GoToInbox();
        if (!friendName.isEmpty())
            ChooseFriend(friendName);
        ClickButton(Page("pageDown"));
        ClickButton(Page("pageDown"));
        const QList<int> visible = VisibleRows();
        QVERIFY(visible.size() >= 2);
        QCOMPARE(visible.front(), 2 * visible.size());
        QList<int> ids;
        QStringList states;
        for (int i = 0; i < List()->GetCount(); ++i)
        {
            ids << List()->GetItemData(i)->m_nItemId;
            states << List()->GetItemData(i)->m_strStatus;
        }
        // A letter from Mormor (or Anna), not yet read, not at the page's top.
        int row = -1;
        for (const int shown : visible.mid(1))
            if (row < 0 && states[shown] == "0Ny! ")
                row = shown;
        QVERIFY(row > 0);
        ClickRow(row);
        ClickButton(Next());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        ClickButton(Back());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Inbox));
        WaitForList();

        if (!friendName.isEmpty())
            QVERIFY(FriendButton(friendName)->isChecked());
        QCOMPARE(VisibleRows(), visible);
        QList<int> idsAfter;
        QStringList statesAfter;
        for (int i = 0; i < List()->GetCount(); ++i)
        {
            idsAfter << List()->GetItemData(i)->m_nItemId;
            statesAfter << List()->GetItemData(i)->m_strStatus;
        }
        QCOMPARE(idsAfter, ids);
        states[row] = "Lest ";
        QCOMPARE(statesAfter, states);

        // Back to the task screen and in again: all letters, from the top.
        ClickButton(Back());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Task));
        auto* task = static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task));
        ClickPictureRow(task->findChild<CPictureListBox*>("tasks"), "Lese e-post");
        ClickButton(Next());
        WaitForList();
        QVERIFY(Inbox()->findChild<CChoiceButton*>("allLetters")->isChecked());
        QCOMPARE(VisibleRows().front(), 0);
    }

    // His own letter opens as his: he is the writer on the left, Mormor on the
    // right, the symbols in order; no answer and no bin. Going on marks
    // nothing and leaves the letter of the mailbox that shares its number
    // alone. His own letters cannot be thrown away from the list either.
    void ownLetterOpensAsHis()
    {
        std::uint32_t sharedId = 0;
        Open(
            [&](CStores& stores)
            {
                // Enough letters that a sent letter's number is also a received one's.
                for (std::uint32_t i = 0; i < 12; ++i)
                    Received(stores, "anna@vimlo.test", kFirstDay + i * 60, "VIMLO: anna ");
                for (std::uint32_t i = 0; i < 12; ++i)
                    Sent(stores, "mormor@vimlo.test", kFirstDay + kDay + i * 60, "VIMLO: gulrot fisk anna ");
                Received(stores, "mormor@vimlo.test", kFirstDay + 2 * kDay, "VIMLO: bjarne ");
                sharedId = stores.mailbox.GetAt(0)->GetId();
                QVERIFY(stores.sent.FindById(sharedId) != nullptr);
            });
        const QByteArray mailbox = [this]
        {
            QFile file(m_dir.filePath("emails.vimlo"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        GoToInbox();
        ChooseFriend("Mormor");
        QCOMPARE(List()->GetCount(), 13);
        // The one whose number a letter of the mailbox has too.
        int row = -1;
        for (int i = 0; i < List()->GetCount(); ++i)
            if (List()->GetItemData(i)->m_bOwn &&
                static_cast<std::uint32_t>(List()->GetItemData(i)->m_nItemId) == sharedId)
                row = i;
        QVERIFY(row >= 0);
        for (int page = 0; page < 3 && !VisibleRows().contains(row); ++page)
            ClickButton(Page("pageDown"));
        QVERIFY(VisibleRows().contains(row));
        ClickRow(row);
        QVERIFY(Next()->isEnabled());
        QVERIFY(!Inbox()->findChild<CPictureButton*>("throwAway")->isVisible());
        m_speech->Clear();
        ClickButton(Next());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Message));
        CEmail* shown = m_stores->session.GetCurrentEmail();
        QCOMPARE(shown, m_stores->sent.FindById(sharedId));
        QCOMPARE(ShownSymbolNames(*Message(), m_stores->symbols), QStringList({"food_g", "food_f", "hum_a"}));
        QCOMPARE(m_speech->said, QStringList({"nb: gulrot fisk anna"}));
        QVERIFY(!Message()->findChild<CPictureButton*>("answer")->isVisible());
        QVERIFY(!Message()->findChild<CPictureButton*>("throwAway")->isVisible());
        const QImage screen = Message()->grab().toImage();
        QCOMPARE(screen.pixelColor(Message()->GetSenderRect().center()), kBjornColour);
        QCOMPARE(screen.pixelColor(Message()->GetRecipientRect().center()), kMormorColour);

        // On to the start: nothing is marked read, nothing thrown away.
        ClickButton(Next());
        QCOMPARE(m_dialog->GetCurrent(), int(screens::Start));
        QVERIFY(!m_stores->mailbox.FindById(sharedId)->IsRead());
        QCOMPARE(m_stores->mailbox.GetCount(), 13);
        QCOMPARE(m_stores->sent.GetCount(), 12);
        QFile file(m_dir.filePath("emails.vimlo"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), mailbox);
    }

    // Only the friends with letters are offered, the one with the latest
    // letter first; a friend who has written nothing and been sent nothing
    // takes no place from the others.
    void friendsWithLettersOnlyTheLatestFirst()
    {
        Open(
            [](CStores& stores)
            {
                Received(stores, "mormor@vimlo.test", kFirstDay, "VIMLO: fisk ");
                Received(stores, "anna@vimlo.test", kFirstDay + 3600, "VIMLO: anna ");
                Received(stores, "per@vimlo.test", kFirstDay + 7200, "VIMLO: fisk ");
            });
        GoToInbox();
        QStringList shown;
        QList<CChoiceButton*> buttons = Inbox()->findChildren<CChoiceButton*>("friendButton");
        std::sort(buttons.begin(), buttons.end(),
                  [](const QWidget* a, const QWidget* b)
                  { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
        for (const CChoiceButton* button : buttons)
            if (button->isVisible())
                shown << button->text();
        QCOMPARE(shown, QStringList({"Anna", "Mormor"}));
        Open([](CStores& stores) { Received(stores, "mormor@vimlo.test", kFirstDay, "VIMLO: fisk "); });
        GoToInbox();
        QVERIFY(FriendButton("Mormor") != nullptr);
        QVERIFY(FriendButton("Anna") == nullptr);
    }

    // The keys: Tab goes from the letters to Next, as it always did, then
    // round to the pile and the friends and the page buttons; Enter on a
    // friend chooses her and says her name, Enter on a page button moves the list.
    void keysChooseAFriendAndPage()
    {
        Open(FourWeeks);
        GoToInbox();
        QCOMPARE(m_dialog->focusWidget(), List());
        const auto tab = [this] { QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Tab); };
        tab();
        QCOMPARE(m_dialog->focusWidget(), Back()); // Next is off until a letter is chosen
        tab();
        QCOMPARE(m_dialog->focusWidget(), Inbox()->findChild<CChoiceButton*>("allLetters"));
        tab(); // Anna first: the latest letter is Bjorn's to her
        QCOMPARE(m_dialog->focusWidget(), FriendButton("Anna"));
        tab();
        QCOMPARE(m_dialog->focusWidget(), FriendButton("Mormor"));
        m_speech->Clear();
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Return);
        QVERIFY(FriendButton("Mormor")->isChecked());
        QCOMPARE(m_speech->said, QStringList({"nb: Mormor"}));
        QCOMPARE(List()->GetCount(), 100);
        tab(); // the page buttons that can move the list: down and to the bottom
        QCOMPARE(m_dialog->focusWidget(), Page("pageDown"));
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Return);
        QVERIFY(VisibleRows().front() > 0);
        tab();
        QCOMPARE(m_dialog->focusWidget()->objectName(), QString("pageBottom"));
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Space);
        QVERIFY(VisibleRows().contains(99));
    }
};

QTEST_MAIN(FriendLettersTest)
#include "FriendLettersTest.moc"
