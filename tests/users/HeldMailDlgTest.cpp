// The held-mail dialog as an adult uses it, with real clicks: a stranger's
// letter shown as it was written (name, address, subject, date, the writer's
// own text with the quoted part a click away, links as plain text that no
// click opens), let through as this letter only or with the sender as a
// friend, and its sender blocked for the child so that later mail to that
// child is kept out and counted, until the adult unblocks. The photos that
// came with a letter are shown small, the right way up; a hostile picture
// shows nothing and the rest of the letter still shows.

#include "users/HeldMailDlg.h"
#include "mail/ApplyReceivedMail.h"
#include "mail/ReceiveJob.h"
#include "model/HeldHeaders.h"
#include "model/MimeText.h"

#include "UserTestKit.h"
#include "common/PictureFiles.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

namespace
{

// The stranger's letter, header block and body as the server gave them.
constexpr const char* kStrangersHeader = "From: \"Snill Onkel\" <onkel@fremmed.example>\r\n"
                                         "To: emma@vimlo.test\r\n"
                                         "Subject: =?UTF-8?Q?Godteri_til_deg?=\r\n"
                                         "Date: Mon, 04 Jan 2027 13:00:00 +0100\r\n"
                                         "MIME-Version: 1.0\r\n"
                                         "Content-Type: text/plain; charset=utf-8\r\n"
                                         "Content-Transfer-Encoding: 8bit\r\n";
constexpr const char* kStrangersBody = "Hei Emma! Vil du ha godteri? Kom til parken. Hund og kake.\r\n"
                                       "Se https://godteri.example/park\r\n"
                                       "\r\n"
                                       "On Sun, 3 Jan 2027, Kari wrote:\r\n"
                                       "> Hvem er du?\r\n";
constexpr std::uint32_t kLetterTime = 1799064000; // 4 January 2027, 12:00 UTC

FetchedMessage Letter(const std::string& sender, const char* header = kStrangersHeader)
{
    FetchedMessage letter;
    letter.sender = sender;
    letter.time = kLetterTime;
    letter.body = kStrangersBody;
    letter.mimeHeaders = MimeHeaderLines(header);
    letter.heldHeaders = HeldHeaderLines(header);
    return letter;
}

// Records every link something asks the desktop to open.
class CLinkRecorder : public QObject
{
    Q_OBJECT

  public:
    CLinkRecorder()
    {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~CLinkRecorder() override
    {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

  public slots:
    void Open(const QUrl& url) { opened << url; }
};

// A stranger's letter with pictures: the text, then each picture attached, or
// inline in an HTML part when `inlineHtml` is set.
FetchedMessage LetterWithPictures(const QList<QByteArray>& pictures, bool inlineHtml)
{
    const QByteArray header = "From: Fotograf <fotograf@fremmed.example>\r\n"
                              "To: emma@vimlo.test\r\n"
                              "Subject: Bilder\r\n"
                              "MIME-Version: 1.0\r\n"
                              "Content-Type: multipart/" +
                              QByteArray(inlineHtml ? "related" : "mixed") + "; boundary=\"b\"\r\n";
    QByteArray body = "--b\r\n";
    if (inlineHtml)
    {
        body += "Content-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>Se her, Emma!</p>";
        for (int i = 0; i < pictures.size(); ++i)
            body += "<img src=\"cid:bilde" + QByteArray::number(i) + "@fremmed\">";
        body += "</body></html>\r\n";
    }
    else
        body += "Content-Type: text/plain; charset=utf-8\r\n\r\nSe her, Emma!\r\n";
    for (int i = 0; i < pictures.size(); ++i)
    {
        const QByteArray& bytes = pictures[i];
        const char* type = bytes.startsWith("\xFF\xD8") ? "image/jpeg"
                           : bytes.startsWith("GIF")    ? "image/gif"
                                                        : "image/png";
        body += "--b\r\nContent-Type: " + QByteArray(type) + "\r\n";
        if (inlineHtml)
            body += "Content-ID: <bilde" + QByteArray::number(i) + "@fremmed>\r\n";
        else
            body += "Content-Disposition: attachment; filename=bilde" + QByteArray::number(i) + "\r\n";
        body += "Content-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray base64 = bytes.toBase64();
        for (qsizetype at = 0; at < base64.size(); at += 76)
            body += base64.mid(at, 76) + "\r\n";
    }
    body += "--b--\r\n";
    FetchedMessage letter;
    letter.sender = "fotograf@fremmed.example";
    letter.time = kLetterTime;
    letter.body = body.toStdString();
    letter.mimeHeaders = MimeHeaderLines(header.toStdString());
    letter.heldHeaders = HeldHeaderLines(header.toStdString());
    return letter;
}

} // namespace

class HeldMailDlgTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CInstallation> m_install;
    CUser* m_pEmma = nullptr; // Kari is her friend
    CUser* m_pKari = nullptr;

    CStores& Stores() { return m_install->stores; }
    QByteArray Bytes(const char* name) const
    {
        QFile file(m_install->FilePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A fetch for `reader`, filed as the inbox files it.
    AppliedMail Fetch(CUser* reader, std::vector<FetchedMessage> messages)
    {
        ReceiveJob job;
        job.to = reader->GetEmail();
        job.language = reader->GetLanguage();
        job.holdStrangers = true;
        job.friends = FriendAddresses(Stores().users, *reader);
        job.pendingDeletionsFile = m_install->FilePath("emails.vimlo.uidl").toStdString();
        job.imapMemoryFile = m_install->FilePath("emails.vimlo.imap").toStdString();
        ReceivedMail mail;
        mail.idsToReserve = static_cast<std::uint32_t>(messages.size());
        mail.messages = std::move(messages);
        return ApplyReceivedMail(Stores(), job, mail);
    }
    int InMailboxFrom(const std::string& sender) const
    {
        int count = 0;
        for (int i = 0; i < m_install->stores.mailbox.GetCount(); ++i)
            count += m_install->stores.mailbox.GetAt(i)->GetFrom() == sender ? 1 : 0;
        return count;
    }
    static QList<QFrame*> Rows(const users::CHeldMailDlg& dialog, const char* pattern)
    {
        QList<QFrame*> rows = dialog.findChildren<QFrame*>(QRegularExpression(pattern));
        rows.removeIf([](const QFrame* row) { return !row->isVisible(); });
        return rows;
    }
    static QString TextOf(QFrame* row, const char* label)
    {
        auto* found = row->findChild<QLabel*>(label);
        return found == nullptr ? QString() : found->text();
    }

  private slots:
    void init()
    {
        m_install = std::make_unique<CInstallation>();
        Stores().mailbox.SetFileName(m_install->FilePath("emails.vimlo").toStdString());
        m_pEmma = m_install->AddUser("Emma", true);
        m_pEmma->SetEmail("emma@vimlo.test");
        m_pEmma->SetLanguage("Norsk");
        m_pKari = m_install->AddUser("Kari", true);
        m_pKari->SetEmail("kari@vimlo.test");
        m_pEmma->AddFriend(m_pKari->GetId(), {});
        Stores().users.Save();
        const AppliedMail filed = Fetch(m_pEmma, {Letter("onkel@fremmed.example")});
        QVERIFY(filed.saved);
        QCOMPARE(filed.held, 1);
        QCOMPARE(Stores().held.GetCount(), 1);
    }
    void cleanup() { m_install.reset(); }

    void theLetterIsShownAsItWasWritten()
    {
        // As the program finds it at the next start.
        auto reloaded = m_install->Reload();
        reloaded->mailbox.SetFileName(Stores().mailbox.GetFileName());
        reloaded->held.Load();
        QCOMPARE(reloaded->held.GetCount(), 1);
        m_install->CheckOnDiskAgainst(nullptr);

        CLinkRecorder links;
        users::CHeldMailDlg dialog(nullptr, *reloaded);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<QFrame*> rows = Rows(dialog, "^held\\d+$");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(TextOf(rows[0], "about"),
                 QString("Til: Emma\n"
                         "Fra: onkel@fremmed.example\n"
                         "Navn: Snill Onkel\n"
                         "Emne: Godteri til deg\n"
                         "Dato: mandag 4. januar 2027 kl. %1")
                     .arg(QDateTime::fromSecsSinceEpoch(kLetterTime).toString("HH:mm")));

        // The writer's own text, the link in it as text; the quoted part a click away.
        auto* text = rows[0]->findChild<QLabel*>("text");
        QVERIFY(text != nullptr);
        const QString own =
            "Hei Emma! Vil du ha godteri? Kom til parken. Hund og kake.\nSe https://godteri.example/park";
        QCOMPARE(text->text(), own);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QVERIFY(!text->openExternalLinks());
        QVERIFY(!(text->textInteractionFlags() & Qt::LinksAccessibleByMouse));
        QVERIFY(!(text->textInteractionFlags() & Qt::LinksAccessibleByKeyboard));
        // Clicking along the link's line opens nothing.
        const int linkLine = text->fontMetrics().height() * 3 / 2;
        for (int x = 10; x < text->width(); x += 20)
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, linkLine));
        QCoreApplication::processEvents();
        QCOMPARE(links.opened, QList<QUrl>());

        auto* whole = rows[0]->findChild<QPushButton*>("wholeText");
        QVERIFY(whole != nullptr);
        Click(whole);
        QVERIFY2(text->text().startsWith(own + "\n\nOn Sun, 3 Jan 2027, Kari wrote:\n> Hvem er du?"),
                 qPrintable(text->text()));
        Click(whole);
        QCOMPARE(text->text(), own);
        QVERIFY(rows[0]->findChild<QLabel*>("symbols") != nullptr);
        QCOMPARE(m_install->prompts.asked, QStringList());
    }

    // What the header block does not say is said plainly, and mail held before
    // the header lines were kept shows what the held record has.
    void missingHeaderLinesAreSaid()
    {
        const AppliedMail filed =
            Fetch(m_pEmma, {Letter("anonym@fremmed.example", "To: emma@vimlo.test\r\n")});
        QCOMPARE(filed.held, 1);
        auto plain = std::make_unique<CEmail>();
        plain->SetId(Stores().session.NewId());
        plain->SetTo("emma@vimlo.test");
        plain->SetFrom("gammel@fremmed.example");
        plain->SetTime(kLetterTime);
        plain->SetBody("VIMLO: gutt ");
        Stores().held.Add(std::move(plain));

        users::CHeldMailDlg dialog(nullptr, Stores());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList abouts;
        for (QFrame* row : Rows(dialog, "^held\\d+$"))
            abouts << TextOf(row, "about").section('\n', 0, 2);
        abouts.sort();
        QCOMPARE(abouts, QStringList({"Til: Emma\nFra: anonym@fremmed.example\nEmne: (uten emne)",
                                      "Til: Emma\nFra: gammel@fremmed.example\nEmne: (uten emne)",
                                      "Til: Emma\nFra: onkel@fremmed.example\nNavn: Snill Onkel"}));
    }

    void lettingThrough_data()
    {
        QTest::addColumn<int>("choice"); // as the question offers: -1 Avbryt
        QTest::addColumn<bool>("filed");
        QTest::addColumn<bool>("asFriend");
        QTest::newRow("cancelled") << -1 << false << false;
        QTest::newRow("this letter only") << 0 << true << false;
        QTest::newRow("also as a friend") << 1 << true << true;
    }

    void lettingThrough()
    {
        QFETCH(int, choice);
        QFETCH(bool, filed);
        QFETCH(bool, asFriend);
        const QByteArray usersBefore = m_install->UserListBytes();
        const QByteArray mailboxBefore = Bytes("emails.vimlo");
        const QByteArray heldBefore = Bytes("emails.vimlo.held");
        const int friendsBefore = m_pEmma->GetFriendCount();

        users::CHeldMailDlg dialog(nullptr, Stores());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        m_install->prompts.ChooseNext(choice);
        Click(Rows(dialog, "^held\\d+$").value(0)->findChild<QPushButton*>("release"));
        QCOMPARE(m_install->prompts.offered, QList<QStringList>({{"Bare dette brevet", "Også som venn"}}));
        const QString question = m_install->prompts.asked.value(0);
        QVERIFY2(
            question.contains("Bare dette brevet: Emma får dette brevet. Avsenderen blir ikke venn med Emma"),
            qPrintable(question));
        QVERIFY2(question.contains("Også som venn: Avsenderen blir venn med Emma."), qPrintable(question));

        QCOMPARE(InMailboxFrom("onkel@fremmed.example"), filed ? 1 : 0);
        QCOMPARE(Stores().held.GetCount(), filed ? 0 : 1);
        const std::int64_t onkel = Stores().users.FindIdByEmail("onkel@fremmed.example");
        QCOMPARE(onkel >= 0, filed);
        QCOMPARE(m_pEmma->GetFriendCount(), friendsBefore + (asFriend ? 1 : 0));
        QCOMPARE(onkel >= 0 && m_pEmma->IsFriend(static_cast<std::uint32_t>(onkel)), asFriend);
        if (!filed)
        {
            QCOMPARE(m_install->UserListBytes(), usersBefore);
            QCOMPARE(Bytes("emails.vimlo"), mailboxBefore);
            QCOMPARE(Bytes("emails.vimlo.held"), heldBefore);
            return;
        }
        QTRY_COMPARE(Rows(dialog, "^held\\d+$").size(), 0);
        // The next letter waits again unless the sender became a friend.
        const AppliedMail next = Fetch(m_pEmma, {Letter("onkel@fremmed.example")});
        QCOMPARE(next.held, asFriend ? 0 : 1);
        QCOMPARE(InMailboxFrom("onkel@fremmed.example"), asFriend ? 2 : 1);
    }

    void blockingKeepsLaterMailOut()
    {
        const QByteArray usersBefore = m_install->UserListBytes();
        const QByteArray configurationBefore = m_install->ConfigurationBytes();
        const QByteArray mailboxBefore = Bytes("emails.vimlo");
        {
            users::CHeldMailDlg dialog(nullptr, Stores());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(Rows(dialog, "^blocked\\d+$").isEmpty());
            // No keeps everything as it was.
            m_install->prompts.AnswerNextQuestion(false);
            Click(Rows(dialog, "^held\\d+$").value(0)->findChild<QPushButton*>("block"));
            QCOMPARE(Stores().held.GetCount(), 1);
            QVERIFY(!QFile::exists(m_install->FilePath("emails.vimlo.blocked")));

            m_install->prompts.AnswerNextQuestion(true);
            Click(Rows(dialog, "^held\\d+$").value(0)->findChild<QPushButton*>("block"));
            QCOMPARE(m_install->prompts.asked.size(), 2);
            QVERIFY2(
                m_install->prompts.asked[1].startsWith("Vil du blokkere onkel@fremmed.example for Emma?"),
                qPrintable(m_install->prompts.asked[1]));
            QCOMPARE(Stores().held.GetCount(), 0);
            QTRY_COMPARE(Rows(dialog, "^held\\d+$").size(), 0);
            QTRY_COMPARE(Rows(dialog, "^blocked\\d+$").size(), 1);
            const QList<QFrame*> blocked = Rows(dialog, "^blocked\\d+$");
            QCOMPARE(TextOf(blocked[0], "about"),
                     QString("Blokkert for Emma: onkel@fremmed.example\nE-post stoppet siden: 0"));
        }
        QCOMPARE(Bytes("emails.vimlo.blocked"), QByteArray("emma@vimlo.test\tonkel@fremmed.example\t0\n"));
        QCOMPARE(m_install->UserListBytes(), usersBefore);
        QCOMPARE(m_install->ConfigurationBytes(), configurationBefore);
        QCOMPARE(Bytes("emails.vimlo"), mailboxBefore);
        const QByteArray heldAfterBlock = Bytes("emails.vimlo.held");

        // The next letter to Emma, in any letter case, is neither filed nor held;
        // the same sender's letter to Kari still waits for an adult.
        const AppliedMail next = Fetch(m_pEmma, {Letter("ONKEL@fremmed.example")});
        QVERIFY(next.saved);
        QCOMPARE(next.blocked, 1);
        QCOMPARE(next.held, 0);
        QCOMPARE(next.errors, std::vector<std::string>());
        QCOMPARE(Stores().held.GetCount(), 0);
        QCOMPARE(InMailboxFrom("ONKEL@fremmed.example") + InMailboxFrom("onkel@fremmed.example"), 0);
        QCOMPARE(Bytes("emails.vimlo"), mailboxBefore);
        QCOMPARE(Bytes("emails.vimlo.held"), heldAfterBlock);
        QCOMPARE(Stores().users.FindIdByEmail("onkel@fremmed.example"), std::int64_t(-1));
        QCOMPARE(Fetch(m_pKari, {Letter("onkel@fremmed.example")}).held, 1);
        // Beside a friend's letter in the same fetch: the friend's is filed, with an id of the fetch's own.
        const std::uint32_t firstId = Stores().session.GetNextId() + 1; // the fetch's first id
        const AppliedMail mixed =
            Fetch(m_pEmma, {Letter("onkel@fremmed.example"), Letter("kari@vimlo.test")});
        QCOMPARE(mixed.blocked, 1);
        QCOMPARE(InMailboxFrom("kari@vimlo.test"), 1);
        QCOMPARE(Stores().mailbox.GetAt(Stores().mailbox.GetCount() - 1)->GetId(), firstId + 1);

        // After a restart the block holds and the count is told.
        auto reloaded = m_install->Reload();
        reloaded->mailbox.SetFileName(Stores().mailbox.GetFileName());
        reloaded->held.Load();
        m_install->CheckOnDiskAgainst(nullptr);
        users::CHeldMailDlg dialog(nullptr, *reloaded);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QList<QFrame*> blocked = Rows(dialog, "^blocked\\d+$");
        QCOMPARE(blocked.size(), 1);
        QCOMPARE(TextOf(blocked[0], "about"),
                 QString("Blokkert for Emma: onkel@fremmed.example\nE-post stoppet siden: 2"));
        Click(blocked[0]->findChild<QPushButton*>("unblock"));
        QTRY_COMPARE(Rows(dialog, "^blocked\\d+$").size(), 0);
        QCOMPARE(Bytes("emails.vimlo.blocked"), QByteArray());
        QVERIFY(reloaded->held.GetBlocked().GetAll().empty());
    }

    void photosThatCameWithIt_data()
    {
        using namespace picturefiles;
        QTest::addColumn<QList<QByteArray>>("pictures");
        QTest::addColumn<bool>("inlineHtml");
        QTest::addColumn<QList<QSize>>("shown"); // the photos as shown, in order
        QTest::addColumn<QColor>("topLeft");     // the first photo's corners as shown
        QTest::addColumn<QColor>("bottomRight");
        const QColor red(Qt::red);
        const QColor blue(Qt::blue);
        const QColor green(Qt::green);
        const QByteArray wide = Png(TwoHalves(320, 240));
        QTest::newRow("attached PNG, scaled into its box")
            << QList<QByteArray>{wide} << false << QList<QSize>{{160, 120}} << red << blue;
        QTest::newRow("inline by cid:")
            << QList<QByteArray>{wide} << true << QList<QSize>{{160, 120}} << red << blue;
        // Turned a quarter clockwise by its EXIF orientation: the red half ends up on top.
        QTest::newRow("JPEG taken on its side") << QList<QByteArray>{Jpeg(TwoHalves(400, 200), 6)} << false
                                                << QList<QSize>{{80, 160}} << red << blue;
        QTest::newRow("small drawing, not enlarged")
            << QList<QByteArray>{Png(TwoHalves(60, 30))} << false << QList<QSize>{{60, 30}} << red << blue;
        QTest::newRow("first frame of a GIF")
            << QList<QByteArray>{TwoFrameGif(40, 20)} << false << QList<QSize>{{40, 20}} << green << green;
        QTest::newRow("three in rows of two")
            << QList<QByteArray>{wide, wide, Png(TwoHalves(100, 200))} << false
            << QList<QSize>{{160, 120}, {160, 120}, {80, 160}} << red << blue;
        const QByteArray jpeg = Jpeg(TwoHalves(320, 240));
        const QByteArray truncated = jpeg.left(jpeg.size() / 2);
        QTest::newRow("hostile pictures beside a good one")
            << QList<QByteArray>{LyingPng(100000, 100000), BombPng(), truncated, wide} << false
            << QList<QSize>{{160, 120}} << red << blue;
        QTest::newRow("hostile pictures only")
            << QList<QByteArray>{LyingPng(100000, 100000), BombPng(), truncated} << true << QList<QSize>{}
            << QColor() << QColor();
    }

    void photosThatCameWithIt()
    {
        QFETCH(QList<QByteArray>, pictures);
        QFETCH(bool, inlineHtml);
        QFETCH(QList<QSize>, shown);
        QFETCH(QColor, topLeft);
        QFETCH(QColor, bottomRight);
        QCOMPARE(Fetch(m_pEmma, {LetterWithPictures(pictures, inlineHtml)}).held, 1);
        const std::uint32_t id = Stores().held.GetAt(Stores().held.GetCount() - 1)->GetId();

        users::CHeldMailDlg dialog(nullptr, Stores());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QFrame* row = dialog.findChild<QFrame*>(QString("held%1").arg(id));
        QVERIFY(row != nullptr);
        // The rest of the letter shows whatever its pictures are.
        QVERIFY2(TextOf(row, "about")
                     .startsWith("Til: Emma\nFra: fotograf@fremmed.example\nNavn: Fotograf\n"
                                 "Emne: Bilder\n"),
                 qPrintable(TextOf(row, "about")));
        QCOMPARE(TextOf(row, "text"), QString("Se her, Emma!"));
        QVERIFY(row->findChild<QLabel*>("symbols") != nullptr);
        // The stranger's other letter shows no photos.
        const QList<QFrame*> rows = Rows(dialog, "^held\\d+$");
        QCOMPARE(rows.size(), 2);
        QFrame* other = rows[0] == row ? rows[1] : rows[0];
        QCOMPARE(other->findChildren<QLabel*>("photo").size(), 0);

        const QList<QLabel*> photos = row->findChildren<QLabel*>("photo");
        QCOMPARE(photos.size(), shown.size());
        QCOMPARE(row->findChild<QWidget*>("photos") != nullptr, !shown.isEmpty());
        const QLabel* text = row->findChild<QLabel*>("text");
        for (int i = 0; i < photos.size(); ++i)
        {
            QLabel* photo = photos[i];
            QVERIFY(photo->isVisible());
            QCOMPARE(photo->pixmap().size(), shown[i]);
            QCOMPARE(photo->size(), shown[i]);
            // Below the text, two to a row, and within the row's frame.
            QVERIFY(photo->mapTo(row, QPoint(0, 0)).y() > text->mapTo(row, QPoint(0, text->height())).y());
            QVERIFY(row->rect().contains(QRect(photo->mapTo(row, QPoint(0, 0)), photo->size())));
            if (i > 0)
                QCOMPARE(photo->mapTo(row, QPoint(0, 0)).y() > photos[i - 1]->mapTo(row, QPoint(0, 0)).y(),
                         i % users::CHeldMailDlg::kPhotosInARow == 0);
        }
        if (!photos.isEmpty())
        {
            const QImage image = photos[0]->pixmap().toImage();
            const QPoint start(2, 2);
            const QPoint end(image.width() - 3, image.height() - 3);
            const auto near = [](QColor a, QColor b) {
                return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
            };
            QVERIFY2(near(image.pixelColor(start), topLeft), qPrintable(image.pixelColor(start).name()));
            QVERIFY2(near(image.pixelColor(end), bottomRight), qPrintable(image.pixelColor(end).name()));
        }

        // A click on a photo opens nothing; let through, the letter leaves the list.
        CLinkRecorder links;
        for (QLabel* photo : photos)
            QTest::mouseClick(photo, Qt::LeftButton, {}, photo->rect().center());
        QCoreApplication::processEvents();
        QCOMPARE(links.opened, QList<QUrl>());
        m_install->prompts.ChooseNext(0);
        Click(row->findChild<QPushButton*>("release"));
        QCOMPARE(Stores().held.GetCount(), 1);
        QTRY_VERIFY(dialog.findChild<QFrame*>(QString("held%1").arg(id)) == nullptr);
        QCOMPARE(InMailboxFrom("fotograf@fremmed.example"), 1);
    }

    // A block list that cannot be written blocks nobody and says so; the letter still waits.
    void aBlockThatCannotBeSavedChangesNothing()
    {
        QVERIFY(QDir(m_install->Folder()).mkpath("emails.vimlo.blocked"));
        users::CHeldMailDlg dialog(nullptr, Stores());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        m_install->prompts.AnswerNextQuestion(true);
        Click(Rows(dialog, "^held\\d+$").value(0)->findChild<QPushButton*>("block"));
        QCOMPARE(m_install->prompts.told.size(), 1);
        QVERIFY2(m_install->prompts.told[0].startsWith(
                     "Beklager, men listen over blokkerte avsendere kunne ikke lagres.\n\n"),
                 qPrintable(m_install->prompts.told[0]));
        QCOMPARE(Stores().held.GetCount(), 1);
        QVERIFY(Stores().held.GetBlocked().GetAll().empty());
        QTRY_COMPARE(Rows(dialog, "^held\\d+$").size(), 1);
        QVERIFY(Rows(dialog, "^blocked\\d+$").isEmpty());
    }
};

QTEST_MAIN(HeldMailDlgTest)
#include "HeldMailDlgTest.moc"
