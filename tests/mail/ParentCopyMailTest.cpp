// The copy a parent gets of a letter, as it is built: the letter attached
// byte for byte (line ends as mail carries them), a letter above the size
// limit as its header lines only, the subject in MIME words when it is not
// ASCII, the text saying why a letter waits; the copy read back into a
// message for sending, and a copy known again by its mark.

#include "mail/ParentCopyMail.h"
#include "mail/InternetMessage.h"

#include <QtTest>

namespace
{

ParentCopyLetter Letter(std::string body, CopyReason reason = CopyReason::Received)
{
    ParentCopyLetter letter;
    letter.childName = "Bj\xf8rn";
    letter.childAddress = "bjorn@vimlo.test";
    letter.parentAddress = "carl@vimlo.test";
    letter.reason = reason;
    letter.headerBlock = "From: Onkel <onkel@fremmed.example>\r\nSubject: Hei\r\nX-Extra: 1";
    letter.heldHeaders = "From: Onkel <onkel@fremmed.example>\r\nSubject: Hei\r\n";
    letter.body = std::move(body);
    return letter;
}

// The part of the copy between the attachment's header lines and the last boundary.
std::string Attached(const std::string& copy)
{
    const std::size_t part = copy.find("Content-Disposition: attachment\r\n\r\n");
    const std::size_t end = copy.rfind("\r\n--=_vimlo_copy_");
    if (part == std::string::npos || end == std::string::npos)
        return "(none)";
    const std::size_t begin = part + std::string("Content-Disposition: attachment\r\n\r\n").size();
    return copy.substr(begin, end - begin);
}

} // namespace

class ParentCopyMailTest : public QObject
{
    Q_OBJECT

  private slots:
    void theLetterIsAttachedAsItCame_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("attached");
        QTest::addColumn<QByteArray>("encoding");
        const QByteArray headers =
            "From: Onkel <onkel@fremmed.example>\r\nSubject: Hei\r\nX-Extra: 1\r\n\r\n";
        QTest::newRow("CR LF lines") << QByteArray("Hei!\r\nHund.\r\n") << headers + "Hei!\r\nHund.\r\n"
                                     << QByteArray("7bit");
        QTest::newRow("line feeds alone get their CR")
            << QByteArray("Hei!\nHund.\n") << headers + "Hei!\r\nHund.\r\n"
            << QByteArray("7bit");
        QTest::newRow("no line end at the end") << QByteArray("Hei!") << headers + "Hei!\r\n"
                                                << QByteArray("7bit");
        const QByteArray blueberry = "Bl\xc3\xa5"
                                     "b\xc3\xa6r\r\n";
        QTest::newRow("8-bit text stays 8-bit") << blueberry << headers + blueberry << QByteArray("8bit");
    }

    void theLetterIsAttachedAsItCame()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, attached);
        QFETCH(QByteArray, encoding);
        const std::string copy = BuildParentCopy(Letter(body.toStdString()), "u1");
        QCOMPARE(QByteArray::fromStdString(Attached(copy)), attached);
        QVERIFY(copy.find("Content-Type: message/rfc822\r\nContent-Transfer-Encoding: " +
                          encoding.toStdString() + "\r\n") != std::string::npos);
    }

    void aLetterAboveTheLimitGoesAsItsHeaderLines()
    {
        const std::string big(kParentCopyLargestLetter, 'x');
        const std::string copy = BuildParentCopy(Letter(big), "u2");
        QVERIFY(copy.size() < 4096);
        QVERIFY(copy.find("Content-Type: text/rfc822-headers\r\n") != std::string::npos);
        QCOMPARE(Attached(copy),
                 std::string("From: Onkel <onkel@fremmed.example>\r\nSubject: Hei\r\nX-Extra: "
                             "1\r\n"));
        QVERIFY(copy.find("message/rfc822") == std::string::npos);
        // Just below the limit it is attached whole.
        const std::string fits(kParentCopyLargestLetter - Letter("").headerBlock.size(), 'x');
        QVERIFY(BuildParentCopy(Letter(fits), "u3").find("Content-Type: message/rfc822") !=
                std::string::npos);
    }

    // The text, as the parent's mail program decodes it (quoted-printable UTF-8).
    void theTextSaysWhyTheLetterWaits_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("received") << int(CopyReason::Received) << QByteArray("Kopi: e-post til Bj=C3=B8rn")
                                  << QByteArray("Bj=C3=B8rn har f=C3=A5tt dette brevet i Vimlo.");
        QTest::newRow("a stranger's") << int(CopyReason::WaitsStranger)
                                      << QByteArray("Kopi: e-post til Bj=C3=B8rn venter p=C3=A5 en voksen")
                                      << QByteArray("fordi avsenderen ikke er en venn av Bj=C3=B8rn.");
        QTest::newRow("no address") << int(CopyReason::WaitsNoAddress)
                                    << QByteArray("Kopi: e-post til Bj=C3=B8rn venter p=C3=A5 en voksen")
                                    << QByteArray("fordi avsenderen ikke har en e-postadresse");
    }

    void theTextSaysWhyTheLetterWaits()
    {
        QFETCH(int, reason);
        QFETCH(QByteArray, subject);
        QFETCH(QByteArray, why);
        const std::string copy = BuildParentCopy(Letter("Hei\r\n", static_cast<CopyReason>(reason)), "u4");
        // Quoted-printable may break a line softly: read it whole.
        QByteArray text = QByteArray::fromStdString(copy);
        text.replace("=\r\n", "");
        QVERIFY2(text.contains(why), text.constData());
        QVERIFY(text.contains("Kopi av e-post til Bj=C3=B8rn (bjorn@vimlo.test) fra Onkel "
                              "<onkel@fremmed.example>."));
        QVERIFY(text.contains("Emne: Hei"));

        CInternetMessage message;
        QVERIFY(ParentCopyToMessage(copy, message));
        // The subject is MIME words of UTF-8, one line, each word at most 75 characters.
        QVERIFY(message.m_subject.find('\n') == std::string::npos);
        QByteArray decoded;
        for (const QByteArray& word : QByteArray::fromStdString(message.m_subject).split(' '))
        {
            QVERIFY2(word.startsWith("=?UTF-8?B?") && word.endsWith("?=") && word.size() <= 75,
                     word.constData());
            decoded += QByteArray::fromBase64(word.mid(10, word.size() - 12));
        }
        QByteArray expected = subject;
        expected.replace("=C3=B8", "\xc3\xb8").replace("=C3=A5", "\xc3\xa5");
        QCOMPARE(decoded, expected);
        QVERIFY(message.m_extraHeaders.rfind("MIME-Version: 1.0\r\n", 0) == 0);
        QVERIFY(message.m_extraHeaders.find("X-Vimlo-Parent-Copy: yes\r\n") != std::string::npos);
        QVERIFY(message.m_extraHeaders.find("Auto-Submitted: auto-generated\r\n") != std::string::npos);
        QVERIFY(message.m_extraHeaders.find("Message-ID: <u4.vimlo@vimlo.test>\r\n") != std::string::npos);
        QCOMPARE(message.m_extraHeaders.substr(message.m_extraHeaders.size() - 2), std::string("\r\n"));
        QVERIFY(message.m_body.rfind("--=_vimlo_copy_u4\r\n", 0) == 0);
    }

    void notACopyIsNotSent()
    {
        CInternetMessage message;
        QVERIFY(!ParentCopyToMessage("VIMLO: hund ", message));
        QVERIFY(!ParentCopyToMessage("From: x\r\n\r\nbody", message));
    }

    void aCopyIsKnownByItsMark_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("copy");
        QTest::newRow("marked") << QByteArray("From: a@b.no\r\nX-Vimlo-Parent-Copy: yes") << true;
        QTest::newRow("first line, other letter case")
            << QByteArray("x-vimlo-parent-copy: yes\r\nFrom: a@b.no") << true;
        QTest::newRow("not marked") << QByteArray("From: a@b.no\r\nSubject: X-Vimlo-Parent-Copy: yes")
                                    << false;
        QTest::newRow("a longer name") << QByteArray("X-Vimlo-Parent-Copy-Of: 3") << false;
        QTest::newRow("no header lines") << QByteArray() << false;
    }

    void aCopyIsKnownByItsMark()
    {
        QFETCH(QByteArray, headers);
        QFETCH(bool, copy);
        QCOMPARE(IsParentCopy(headers.toStdString()), copy);
    }
};

QTEST_APPLESS_MAIN(ParentCopyMailTest)
#include "ParentCopyMailTest.moc"
