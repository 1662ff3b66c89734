// The picture mail's page as a reader's mail program shows it: laid out by a
// real browser (Debian's chromium, headless) in a phone's width and a desktop's,
// every picture inside the window; and its last line, the invitation to
// answer, in the recipient's language.

#include "mail/AnswerInvite.h"
#include "mail/PictureMail.h"
#include "platform/gui/MailPicture.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The parts of a picture mail's related part: each one's Content-ID (empty
// for the page) and its decoded bytes.
struct Part
{
    QString contentId;
    QByteArray data;
};

std::vector<Part> RelatedParts(const PictureMail& mail, const QString& uniqueText)
{
    std::vector<Part> parts;
    const QString body = QString::fromLatin1(mail.body.c_str());
    const QStringList pieces = body.split("--=_vimlo_rel_" + uniqueText);
    for (const QString& piece : pieces)
    {
        const qsizetype end = piece.indexOf("\r\n\r\n");
        if (end < 0 || !piece.contains("Content-Transfer-Encoding:base64"))
            continue;
        const QRegularExpressionMatch id = QRegularExpression("Content-ID:<([^>]*)>").match(piece.left(end));
        QString data = piece.mid(end + 4);
        data = data.left(data.indexOf("--"));
        parts.push_back({id.hasMatch() ? id.captured(1) : QString(),
                         QByteArray::fromBase64(data.remove("\r\n").toLatin1())});
    }
    return parts;
}

// A picture mail of twelve different symbols, as a full canvas.
PictureMail TwelvePictures(const std::string& inviteLine)
{
    const QStringList files = QDir(VIMLO_DATA "/Symbols").entryList({"*.bmp"}, QDir::Files, QDir::Name);
    std::vector<SymbolPicture> pictures;
    std::string line = "VIMLO: ";
    for (qsizetype i = 0; i < 12 && i < files.size(); ++i)
    {
        // Every picture its own word, so that each is a part of its own.
        const std::string word = "ord" + std::to_string(i + 1);
        pictures.push_back({word, platform::SymbolPng(QStringLiteral(VIMLO_DATA "/Symbols/") + files[i])});
        line += word + " ";
    }
    return BuildPictureMail(line, pictures, "Anna", "anna@vimlo.test", "1.page", inviteLine);
}

} // namespace

class PicturePageTest : public QObject
{
    Q_OBJECT

  private slots:
    void inviteLineInTheReadersLanguage_data();
    void inviteLineInTheReadersLanguage();
    void everyPictureInsideTheWindow_data();
    void everyPictureInsideTheWindow();
};

void PicturePageTest::inviteLineInTheReadersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("says");
    QTest::newRow("Norsk") << "Norsk" << QString::fromUtf8("svaret kommer fram til barnet som bilder");
    QTest::newRow("letter case") << "NORSK" << QString::fromUtf8("svaret kommer fram til barnet som bilder");
    QTest::newRow("bokm\xc3\xa5l, Windows-1252 name")
        << QString::fromUtf8("Bokm\xc3\xa5l") << QString::fromUtf8("blir lest h\xc3\xb8yt");
    QTest::newRow("Nynorsk") << "Nynorsk" << QString::fromUtf8("kjem fram til barnet som bilete");
    QTest::newRow("English") << "English"
                             << "reaches the child as pictures, and is read aloud";
    QTest::newRow("no line of its own: English") << "Klingon"
                                                 << "reaches the child as pictures";
    QTest::newRow("no language: English") << ""
                                          << "reaches the child as pictures";
}

void PicturePageTest::inviteLineInTheReadersLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, says);
    QStringEncoder cp1252("windows-1252");
    const QByteArray name = cp1252(language);
    const std::string line = AnswerInviteLine(name.toStdString());
    QVERIFY2(QString::fromStdString(line).contains(says), line.c_str());

    // The page ends with it, after the last picture, escaped as text.
    const PictureMail mail = TwelvePictures(line + " <&>");
    const std::vector<Part> parts = RelatedParts(mail, "1.page");
    QVERIFY(!parts.empty());
    const QString page = QString::fromUtf8(parts.front().data);
    const qsizetype at = page.indexOf(QString::fromStdString(line) + " &lt;&amp;&gt;");
    QVERIFY2(at > page.lastIndexOf("<img "), qPrintable(page));
}

void PicturePageTest::everyPictureInsideTheWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("phone, 390 px") << 390;
    QTest::newRow("desktop, 1000 px") << 1000;
}

void PicturePageTest::everyPictureInsideTheWindow()
{
    QFETCH(int, width);
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        QSKIP("Debian's chromium is not installed (apt-get install chromium)");

    // The page beside its pictures, the cid: links pointing at the files, and
    // a script that writes where the browser put each picture into the title.
    QTemporaryDir dir;
    const std::vector<Part> parts = RelatedParts(TwelvePictures(AnswerInviteLine("English")), "1.page");
    QCOMPARE(parts.size(), std::size_t(13));
    QString page = QString::fromUtf8(parts.front().data);
    for (std::size_t i = 1; i < parts.size(); ++i)
    {
        const QString file = QStringLiteral("picture%1.png").arg(i);
        QFile out(dir.filePath(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(parts[i].data);
        page.replace("cid:" + parts[i].contentId, file);
    }
    QVERIFY(!page.contains("cid:"));
    page.replace(
        "</body>",
        "<script>window.onload=function(){var r=[];"
        "document.querySelectorAll('img').forEach(function(i){var b=i.getBoundingClientRect();"
        "r.push(Math.round(b.left)+','+Math.round(b.right)+','+i.naturalWidth);});"
        "var p=document.querySelectorAll('p');var l=p[p.length-1].getBoundingClientRect();"
        "parent.postMessage('seen '+window.innerWidth+' '+Math.round(l.right)+' '+r.join(' '),'*');};"
        "</script></body>");
    QFile html(dir.filePath("page.html"));
    QVERIFY(html.open(QIODevice::WriteOnly));
    html.write(page.toUtf8());
    html.close();

    // Headless chromium lays a window out at least 500 px wide, whatever its
    // size: the page goes in a frame of the width wanted.
    QFile frame(dir.filePath("frame.html"));
    QVERIFY(frame.open(QIODevice::WriteOnly));
    frame.write(QStringLiteral("<!DOCTYPE html><html><body style=\"margin:0\"><iframe src=\"page.html\" "
                               "style=\"border:0;width:%1px;height:900px\"></iframe><script>"
                               "window.onmessage=function(e){document.title=e.data;};</script></body></html>")
                    .arg(width)
                    .toUtf8());
    frame.close();

    QProcess browser;
    browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu",
                             "--user-data-dir=" + dir.filePath("profile"),
                             QStringLiteral("--window-size=%1,900").arg(width), "--virtual-time-budget=5000",
                             "--dump-dom", QUrl::fromLocalFile(frame.fileName()).toString()});
    QVERIFY(browser.waitForFinished(120000));
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    const QRegularExpressionMatch seen = QRegularExpression("<title>seen ([^<]*)</title>").match(dom);
    QVERIFY2(seen.hasMatch(), qPrintable(dom.left(2000) + browser.readAllStandardError()));
    const QStringList fields = seen.captured(1).split(' ');
    QCOMPARE(fields.size(), 14);
    const int window = fields[0].toInt();
    QCOMPARE(window, width);
    QVERIFY2(fields[1].toInt() <= window, qPrintable(seen.captured(1)));
    for (qsizetype i = 2; i < fields.size(); ++i)
    {
        const QStringList picture = fields[i].split(',');
        QCOMPARE(picture.size(), 3);
        QVERIFY2(picture[0].toInt() >= 0 && picture[1].toInt() <= window, qPrintable(seen.captured(1)));
        QCOMPARE(picture[2].toInt(), 100); // the picture was found and read
    }
}

QTEST_MAIN(PicturePageTest)
#include "PicturePageTest.moc"
