// Reading the server fields: every accepted form, and the texts refused with
// a Norwegian message for the dialogs.

#include "mail/ServerText.h"

#include <QtTest>

Q_DECLARE_METATYPE(MailProtocol)
Q_DECLARE_METATYPE(MailSecurity)
Q_DECLARE_METATYPE(ServerTextProblem)

class ServerTextTest : public QObject
{
    Q_OBJECT

  private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void ServerTextTest::accepted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<MailProtocol>("protocol");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<uint>("port");
    QTest::addColumn<MailSecurity>("security");
    QTest::addColumn<bool>("imap");

    const auto smtp = MailProtocol::Smtp;
    const auto pop3 = MailProtocol::Pop3;
    const auto plain = MailSecurity::Plain;
    const auto tls = MailSecurity::Tls;
    const auto starttls = MailSecurity::StartTls;
    QTest::newRow("bare SMTP host") << QByteArray("mail.example.com") << smtp
                                    << QByteArray("mail.example.com") << 25u << plain << false;
    QTest::newRow("bare POP3 host") << QByteArray("pop.example.com") << pop3 << QByteArray("pop.example.com")
                                    << 110u << plain << false;
    QTest::newRow("bare IPv4") << QByteArray("127.0.0.1") << smtp << QByteArray("127.0.0.1") << 25u << plain
                               << false;
    QTest::newRow("bare IPv6") << QByteArray("::1") << pop3 << QByteArray("::1") << 110u << plain << false;
    QTest::newRow("host:587") << QByteArray("smtp.example.com:587") << smtp << QByteArray("smtp.example.com")
                              << 587u << starttls << false;
    QTest::newRow("host:465") << QByteArray("smtp.example.com:465") << smtp << QByteArray("smtp.example.com")
                              << 465u << tls << false;
    QTest::newRow("host:2525 plain") << QByteArray("smtp.example.com:2525") << smtp
                                     << QByteArray("smtp.example.com") << 2525u << plain << false;
    QTest::newRow("SMTP host:995 plain")
        << QByteArray("h:995") << smtp << QByteArray("h") << 995u << plain << false;
    QTest::newRow("POP3 host:995") << QByteArray("pop.example.com:995") << pop3
                                   << QByteArray("pop.example.com") << 995u << tls << false;
    QTest::newRow("POP3 host:587 plain")
        << QByteArray("h:587") << pop3 << QByteArray("h") << 587u << plain << false;
    QTest::newRow("[ipv6]:port") << QByteArray("[::1]:2465") << smtp << QByteArray("::1") << 2465u << plain
                                 << false;
    QTest::newRow("[ipv6]:465") << QByteArray("[2001:db8::5]:465") << smtp << QByteArray("2001:db8::5")
                                << 465u << tls << false;
    QTest::newRow("[ipv6] alone") << QByteArray("[::1]") << pop3 << QByteArray("::1") << 110u << plain
                                  << false;
    QTest::newRow("smtps") << QByteArray("smtps://smtp.example.com") << smtp << QByteArray("smtp.example.com")
                           << 465u << tls << false;
    QTest::newRow("smtps with port") << QByteArray("SMTPS://h:2465/") << smtp << QByteArray("h") << 2465u
                                     << tls << false;
    QTest::newRow("smtp+starttls") << QByteArray("smtp+starttls://h") << smtp << QByteArray("h") << 587u
                                   << starttls << false;
    QTest::newRow("smtp+starttls port 25")
        << QByteArray("smtp+starttls://h:25") << smtp << QByteArray("h") << 25u << starttls << false;
    QTest::newRow("smtp plain scheme")
        << QByteArray("smtp://h") << smtp << QByteArray("h") << 25u << plain << false;
    QTest::newRow("smtp scheme on 465 stays plain")
        << QByteArray("smtp://h:465") << smtp << QByteArray("h") << 465u << plain << false;
    QTest::newRow("pop3s") << QByteArray("pop3s://pop.example.com") << pop3 << QByteArray("pop.example.com")
                           << 995u << tls << false;
    QTest::newRow("pop3+stls") << QByteArray("pop3+stls://[::1]:2110") << pop3 << QByteArray("::1") << 2110u
                               << starttls << false;
    QTest::newRow("pop3 plain scheme")
        << QByteArray("pop3://h") << pop3 << QByteArray("h") << 110u << plain << false;
    QTest::newRow("imaps") << QByteArray("imaps://imap.mail.me.com") << pop3 << QByteArray("imap.mail.me.com")
                           << 993u << tls << true;
    QTest::newRow("imaps with port") << QByteArray("IMAPS://[::1]:2993/") << pop3 << QByteArray("::1")
                                     << 2993u << tls << true;
    QTest::newRow("imap+starttls") << QByteArray("imap+starttls://h") << pop3 << QByteArray("h") << 143u
                                   << starttls << true;
    QTest::newRow("bare host:993 is IMAP")
        << QByteArray("h:993") << pop3 << QByteArray("h") << 993u << tls << true;
    QTest::newRow("bare host:143 is IMAP")
        << QByteArray("h:143") << pop3 << QByteArray("h") << 143u << starttls << true;
    QTest::newRow("SMTP host:993 plain")
        << QByteArray("h:993") << smtp << QByteArray("h") << 993u << plain << false;
}

void ServerTextTest::accepted()
{
    QFETCH(QByteArray, text);
    QFETCH(MailProtocol, protocol);
    QFETCH(QByteArray, host);
    QFETCH(uint, port);
    QFETCH(MailSecurity, security);
    QFETCH(bool, imap);

    MailServer server;
    QCOMPARE(ParseServerText(text.toStdString(), protocol, server), ServerTextProblem::None);
    QCOMPARE(server.host, host.toStdString());
    QCOMPARE(server.port, port);
    QCOMPARE(server.security, security);
    QCOMPARE(server.imap, imap);
    QCOMPARE(ServerTextError(text.toStdString(), protocol), std::string());
}

void ServerTextTest::refused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<MailProtocol>("protocol");
    QTest::addColumn<ServerTextProblem>("problem");
    QTest::addColumn<QByteArray>("message");

    const auto smtp = MailProtocol::Smtp;
    const auto pop3 = MailProtocol::Pop3;
    QTest::newRow("empty") << QByteArray() << smtp << ServerTextProblem::Empty
                           << QByteArray("Ugyldig tjeneradresse: feltet er tomt.");
    QTest::newRow("POP3 scheme for SMTP")
        << QByteArray("pop3s://h") << smtp << ServerTextProblem::Scheme
        << QByteArray("Ugyldig tjeneradresse: \xABpop3s://h\xBB. Adressen kan begynne med smtp://, smtps:// "
                      "eller smtp+starttls://.");
    QTest::newRow("SMTP scheme for POP3")
        << QByteArray("smtp+starttls://h") << pop3 << ServerTextProblem::Scheme
        << QByteArray("Ugyldig tjeneradresse: \xABsmtp+starttls://h\xBB. Adressen kan begynne med pop3://, "
                      "pop3s://, pop3+stls://, imaps:// eller imap+starttls://.");
    QTest::newRow("IMAP scheme for SMTP")
        << QByteArray("imaps://h") << smtp << ServerTextProblem::Scheme << QByteArray();
    QTest::newRow("unknown scheme") << QByteArray("imap://h") << pop3 << ServerTextProblem::Scheme
                                    << QByteArray();
    QTest::newRow("port 0") << QByteArray("h:0") << smtp << ServerTextProblem::Port
                            << QByteArray(
                                   "Ugyldig tjeneradresse: \xABh:0\xBB. Portnummeret m\xE5 v\xE6re et tall "
                                   "fra 1 til 65535.");
    QTest::newRow("port too big") << QByteArray("h:65536") << smtp << ServerTextProblem::Port << QByteArray();
    QTest::newRow("empty port") << QByteArray("smtps://h:") << smtp << ServerTextProblem::Port
                                << QByteArray();
    QTest::newRow("port with letters")
        << QByteArray("h:58x") << smtp << ServerTextProblem::Port << QByteArray();
    QTest::newRow("space in the name")
        << QByteArray("mail server") << smtp << ServerTextProblem::Host
        << QByteArray("Ugyldig tjeneradresse: \xABmail server\xBB. Tjenerens navn er ikke gyldig.");
    QTest::newRow("8-bit name") << QByteArray("m\xE6il.no") << pop3 << ServerTextProblem::Host
                                << QByteArray();
    QTest::newRow("scheme without host")
        << QByteArray("smtps://") << smtp << ServerTextProblem::Host << QByteArray();
    QTest::newRow("unclosed bracket")
        << QByteArray("[::1:25") << smtp << ServerTextProblem::Host << QByteArray();
    QTest::newRow("IPv4 in brackets")
        << QByteArray("[127.0.0.1]:25") << smtp << ServerTextProblem::Host << QByteArray();
    QTest::newRow("bad IPv6") << QByteArray("1:2:3") << smtp << ServerTextProblem::Host << QByteArray();
    QTest::newRow("path after the host")
        << QByteArray("smtps://h/x") << smtp << ServerTextProblem::Host << QByteArray();
    QTest::newRow("empty label") << QByteArray("a..b:25") << smtp << ServerTextProblem::Host << QByteArray();
    QTest::newRow("line break") << QByteArray("h\r\nQUIT") << smtp << ServerTextProblem::Host << QByteArray();
}

void ServerTextTest::refused()
{
    QFETCH(QByteArray, text);
    QFETCH(MailProtocol, protocol);
    QFETCH(ServerTextProblem, problem);
    QFETCH(QByteArray, message);

    MailServer server;
    server.host = "untouched";
    QCOMPARE(ParseServerText(text.toStdString(), protocol, server), problem);
    QCOMPARE(server.host, std::string("untouched"));
    const std::string error = ServerTextError(text.toStdString(), protocol);
    QVERIFY(error.rfind("Ugyldig tjeneradresse: ", 0) == 0);
    if (!message.isEmpty())
        QCOMPARE(QByteArray::fromStdString(error), message);
}

QTEST_GUILESS_MAIN(ServerTextTest)
#include "ServerTextTest.moc"
