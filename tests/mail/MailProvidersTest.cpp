// The ready settings for mail providers as shipped: every provider listed,
// every server text readable, Outlook.com / Microsoft 365 filling in nothing.
// A table with faults keeps its good lines and names the first bad one. And
// the advice the adult gets for the usual set-up mistakes, from the real
// clients' failures against scripted peers (SMTP, POP3 and IMAP): a refused
// login (with the cause for the provider the server belongs to), a TLS port
// spoken to as plain and a plain port spoken to with TLS, STARTTLS refused, a
// server that cannot be reached and one that takes the connection but says
// nothing. The clients' English texts stay as they were.

#include "mail/MailProviders.h"
#include "mail/ImapClient.h"
#include "mail/ImapReceive.h"
#include "mail/Pop3Client.h"
#include "mail/Smtp.h"
#include "platform/net/Socket.h"

#include "mail/ScriptedServer.h"
#include <QtTest>

#include <chrono>

namespace
{

const QString kShippedTable = QStringLiteral(VIMLO_DATA "/MailProviders.txt");

MailProviderTable ShippedTable()
{
    return LoadMailProviders(kShippedTable.toStdString());
}

// Sockets that reach the peer on `port` whatever host and port the server
// text names, so that a provider's real host name can be used offline.
class LoopbackSocket : public PieceSocket
{
  public:
    LoopbackSocket(std::unique_ptr<platform::StreamSocket> inner, unsigned port)
        : PieceSocket(std::move(inner), 0), m_port(port)
    {
    }
    bool Connect(const std::string&, unsigned) override { return PieceSocket::Connect("127.0.0.1", m_port); }

  private:
    unsigned m_port;
};

platform::SocketFactory LoopbackFactory(bool pretendTls, unsigned port)
{
    // The silent peers are given up after this; the others answer at once.
    const auto limit = std::chrono::seconds(1);
    auto inner = pretendTls ? PretendTlsFactory(0, limit, nullptr) : PieceSocketFactory(0, limit);
    return [inner, port] { return std::make_unique<LoopbackSocket>(inner(), port); };
}

QByteArray Cp1252(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

} // namespace

class MailProvidersTest : public QObject
{
    Q_OBJECT

  private slots:
    void shippedTable_data();
    void shippedTable();
    void shippedTableIsWindows1252();
    void faultyTables_data();
    void faultyTables();
    void missingTable();
    void oauthSettingsRead();
    void findByHost_data();
    void findByHost();
    void accountKey_data();
    void accountKey();
    void adviceFromPeers_data();
    void adviceFromPeers();
    void adviceWithoutPeer_data();
    void adviceWithoutPeer();
};

// Each provider the adult can choose, with how it logs in and the protocol of
// its receiving server.
void MailProvidersTest::shippedTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("login");
    QTest::addColumn<bool>("imap");

    const int app = static_cast<int>(ProviderLogin::AppPassword);
    QTest::newRow("Gmail") << QString("Gmail") << app << false;
    QTest::newRow("iCloud") << QString("iCloud") << app << true;
    QTest::newRow("Yahoo") << QString("Yahoo") << app << false;
    QTest::newRow("GMX") << QString("GMX") << app << false;
    QTest::newRow("Fastmail") << QString("Fastmail") << app << false;
    QTest::newRow("Altibox") << QString("Altibox") << static_cast<int>(ProviderLogin::Password) << false;
    QTest::newRow("Outlook") << QString("Outlook.com / Microsoft 365")
                             << static_cast<int>(ProviderLogin::NoPassword) << true;
}

void MailProvidersTest::shippedTable()
{
    QFETCH(QString, name);
    QFETCH(int, login);
    QFETCH(bool, imap);

    const MailProviderTable table = ShippedTable();
    QCOMPARE(QString::fromLatin1(table.error.c_str()), QString());
    const auto found = std::find_if(table.providers.begin(), table.providers.end(),
                                    [&](const MailProvider& p) { return p.name == name.toStdString(); });
    QVERIFY2(found != table.providers.end(), qPrintable(name));
    QCOMPARE(static_cast<int>(found->login), login);
    QVERIFY(!found->help.empty());

    MailServer smtp;
    MailServer receive;
    QCOMPARE(ParseServerText(found->smtp, MailProtocol::Smtp, smtp), ServerTextProblem::None);
    QCOMPARE(ParseServerText(found->receive, MailProtocol::Pop3, receive), ServerTextProblem::None);
    QCOMPARE(receive.imap, imap);
    // Every provider's connection is secured; no password goes in the clear.
    QVERIFY(smtp.security != MailSecurity::Plain);
    QVERIFY(receive.security != MailSecurity::Plain);
    // A provider that takes no password fills in nothing: no client id
    // ships with this build, so none can be signed in to yet.
    QVERIFY(!found->CanSignIn());
    QCOMPARE(found->FillsIn(), login != static_cast<int>(ProviderLogin::NoPassword));
    // Its servers are known again when a login fails.
    QCOMPARE(FindMailProvider(table.providers, found->receive), &*found);
    QCOMPARE(FindMailProvider(table.providers, found->smtp), &*found);
}

// The file is Windows-1252 as it says: the help's letters are one byte each,
// and every line the program reads has its five fields; "Annen" is the one
// set up by hand.
void MailProvidersTest::shippedTableIsWindows1252()
{
    QFile file(kShippedTable);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("Encoding: Windows-1252"));
    QVERIFY(!QRegularExpression(QStringLiteral("\u00c3[\u0080-\u00bf]"))
                 .match(QString::fromLatin1(bytes))
                 .hasMatch());
    QVERIFY(bytes.contains(Cp1252(QStringLiteral("slå på POP i Gmails innstillinger"))));

    const MailProviderTable table = ShippedTable();
    QCOMPARE(table.providers.size(), std::size_t(8));
    QCOMPARE(table.providers.back().name, std::string("Annen"));
    QVERIFY(table.providers.back().ByHand());
    QVERIFY(!table.providers.back().FillsIn());
}

// Each row: the table's text, the error's parts ("" for none), and the names
// of the providers read.
void MailProvidersTest::faultyTables_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("error");
    QTest::addColumn<QStringList>("names");

    const QByteArray good =
        "Post | smtps://smtp.post.test | pop3s://pop.post.test | passord | Bruk passordet.\n";
    QTest::newRow("good, with notes and blank lines, CR LF")
        << QByteArray("# note\r\n\r\n") + QByteArray(good).replace("\n", "\r\n") << QStringList()
        << QStringList{"Post", "Annen"};
    QTest::newRow("four fields") << good + "Feil | smtps://a.test | pop3s://b.test | passord\n"
                                 << QStringList{"Linje 2 i MailProviders.txt", "fem felt"}
                                 << QStringList{"Post", "Annen"};
    QTest::newRow("unreadable receiving server")
        << QByteArray("Feil | smtps://a.test | imaps://b.test:99999 | passord | Hjelp\n") + good
        << QStringList{"Linje 1", "mottaksserver", "imaps://b.test:99999"} << QStringList{"Post", "Annen"};
    QTest::newRow("SMTP text in the receiving field")
        << QByteArray("Feil | smtps://a.test | smtps://b.test | passord | Hjelp\n") + good
        << QStringList{"Linje 1", "mottaksserver"} << QStringList{"Post", "Annen"};
    QTest::newRow("unknown login, the first fault told")
        << good + "A | smtps://a.test | pop3s://a.test | kanskje | Hjelp\n" +
               "B | | pop3s://b.test | passord | H\n"
        << QStringList{"Linje 2", "kanskje"} << QStringList{"Post", "Annen"};
    QTest::newRow("one server only") << QByteArray("B | smtps://b.test | | passord | H\n")
                                     << QStringList{"Linje 1", "bare den ene"} << QStringList{"Annen"};
    QTest::newRow("no help") << QByteArray("B | smtps://b.test | pop3s://b.test | passord |\n")
                             << QStringList{"hjelpetekst"} << QStringList{"Annen"};
    QTest::newRow("own line by hand kept, none added")
        << QByteArray("Selv | | | passord | Skriv selv.\n") + good << QStringList()
        << QStringList{"Selv", "Post"};
    // An editor that saves UTF-8 (with its mark) does not spoil the letters.
    QTest::newRow("saved as UTF-8") << QByteArray("\xef\xbb\xbfP\xc3\xa5 | smtps://a.test | pop3s://a.test | "
                                                  "passord | Sl\xc3\xa5 p\xc3\xa5 POP.\n")
                                    << QStringList() << QStringList{"P\u00e5", "Annen"};
    QTest::newRow("OAuth settings")
        << QByteArray("Sky | smtps://s.test | imaps://s.test | oauth | Logg inn. | client=abc-1; "
                      "authorize=https://login.s.test/auth; token=https://login.s.test/token; scope=a b\n")
        << QStringList() << QStringList{"Sky", "Annen"};
    QTest::newRow("OAuth address in the clear")
        << QByteArray("Sky | smtps://s.test | imaps://s.test | oauth | Logg inn. | client=abc-1; "
                      "authorize=http://login.s.test/auth; token=https://login.s.test/token\n") +
               good
        << QStringList{"Linje 1", "ikke er https", "http://login.s.test/auth"}
        << QStringList{"Post", "Annen"};
    QTest::newRow("unknown OAuth setting")
        << QByteArray("Sky | smtps://s.test | imaps://s.test | oauth | Logg inn. | secret=x\n")
        << QStringList{"Linje 1", "secret"} << QStringList{"Annen"};
    QTest::newRow("eight fields")
        << QByteArray(
               "Sky | smtps://s.test | imaps://s.test | oauth | Logg inn. | lagrer-sendt | client=x | y\n")
        << QStringList{"Linje 1", "fem felt"} << QStringList{"Annen"};
    QTest::newRow("not a table at all")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 17) << QStringList{"Linje 1"} << QStringList{"Annen"};
}

void MailProvidersTest::faultyTables()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, error);
    QFETCH(QStringList, names);

    const MailProviderTable table =
        ParseMailProviders(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    const QString told = QString::fromLatin1(table.error.c_str());
    QCOMPARE(told.isEmpty(), error.isEmpty());
    for (const QString& part : error)
        QVERIFY2(told.contains(part), qPrintable(told));
    QStringList read;
    for (const MailProvider& provider : table.providers)
        read << QString::fromLatin1(provider.name.c_str());
    QCOMPARE(read, names);
}

// The sixth field's settings: a provider with a client id can be signed in
// to and fills in its servers; without one it fills in nothing.
void MailProvidersTest::oauthSettingsRead()
{
    const MailProviderTable table = ParseMailProviders(
        "Sky | smtps://s.test | imaps://s.test | oauth | Logg inn. | client = abc-1 ; "
        "authorize=https://login.s.test/auth?x=1; token=http://127.0.0.1:8/token; scope=a b\n"
        "Hav | smtps://h.test | imaps://h.test | oauth | Ikke enn\xe5. | "
        "authorize=https://login.h.test/auth; token=https://login.h.test/token\n");
    QCOMPARE(QString::fromLatin1(table.error.c_str()), QString());
    QCOMPARE(table.providers.size(), std::size_t(3));
    const MailProvider& sky = table.providers[0];
    QCOMPARE(sky.oauth,
             (OAuthEndpoints{"abc-1", "https://login.s.test/auth?x=1", "http://127.0.0.1:8/token", "a b"}));
    QVERIFY(sky.CanSignIn());
    QVERIFY(sky.FillsIn());
    const MailProvider& hav = table.providers[1];
    QVERIFY(hav.oauth.clientId.empty());
    QVERIFY(!hav.CanSignIn());
    QVERIFY(!hav.FillsIn());
}

void MailProvidersTest::missingTable()
{
    const MailProviderTable table = LoadMailProviders("/nonexistent/MailProviders.txt");
    QVERIFY(QString::fromLatin1(table.error.c_str()).contains("Fant ikke listen"));
    QCOMPARE(table.providers.size(), std::size_t(1));
    QVERIFY(table.providers[0].ByHand());
}

void MailProvidersTest::findByHost_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("provider"); // "" for none

    QTest::newRow("bare host, other letter case") << QString("POP.Gmail.com") << QString("Gmail");
    QTest::newRow("host and port") << QString("pop.gmail.com:995") << QString("Gmail");
    QTest::newRow("SMTP host") << QString("smtp.mail.me.com:587") << QString("iCloud");
    QTest::newRow("IMAP text") << QString("imaps://outlook.office365.com")
                               << QString("Outlook.com / Microsoft 365");
    QTest::newRow("another host of the same domain") << QString("mail.gmail.com") << QString("");
    QTest::newRow("unreadable") << QString("pop3s://") << QString("");
}

void MailProvidersTest::findByHost()
{
    QFETCH(QString, server);
    QFETCH(QString, provider);

    const MailProviderTable table = ShippedTable();
    const MailProvider* found = FindMailProvider(table.providers, server.toStdString());
    QCOMPARE(found != nullptr ? QString::fromStdString(found->name) : QString(), provider);
}

// The same account, however its receiving server is written, has one key.
void MailProvidersTest::accountKey_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("key");

    QTest::newRow("bare host") << QString("Pop.Gmail.com") << QString("anna@pop.gmail.com");
    QTest::newRow("port") << QString("pop.gmail.com:995") << QString("anna@pop.gmail.com");
    QTest::newRow("scheme") << QString("pop3s://pop.gmail.com") << QString("anna@pop.gmail.com");
    QTest::newRow("IMAP") << QString("imaps://imap.mail.me.com") << QString("anna@imap.mail.me.com");
    QTest::newRow("unreadable") << QString("smtps://pop.gmail.com") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void MailProvidersTest::accountKey()
{
    QFETCH(QString, server);
    QFETCH(QString, key);
    QCOMPARE(QString::fromStdString(MailAccountKey("anna", server.toStdString())), key);
}

// Each row: the server text, whether the client speaks SMTP, the peer's
// script (TLS pretended in the clear when `pretend`), the client's English
// text (unchanged) and the advice's parts ("" for none).
void MailProvidersTest::adviceFromPeers_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("smtp");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("pretend");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QStringList>("advice");

    const QStringList refusedPass = {"S: +OK ready", "C: USER anna", "S: +OK", "C: PASS ***",
                                     "S: -ERR [AUTH] Authentication failed."};
    QTest::newRow("Gmail refuses the password: app password, POP switched on")
        << QString("pop3s://pop.gmail.com") << false << refusedPass << true
        << QString("Invalid username/password combination")
        << QStringList{"avviste", "Gmail krever et app-passord", "sl\u00e5 p\u00e5 POP"};
    QTest::newRow("Altibox refuses: its own help, no app password")
        << QString("pop3s://pop.altibox.no") << false << refusedPass << true
        << QString("Invalid username/password combination")
        << QStringList{"avviste", "passordet til e-postkontoen hos Altibox"};
    QTest::newRow("Outlook refuses: no password taken at all")
        << QString("pop3s://outlook.office365.com") << false << refusedPass << true
        << QString("Invalid username/password combination") << QStringList{"tar ikke lenger imot passord"};
    QTest::newRow("unknown provider refuses: the usual causes")
        << QString("pop3s://pop.example.test") << false << refusedPass << true
        << QString("Invalid username/password combination")
        << QStringList{"app-passord", "POP eller IMAP er sl\u00e5tt p\u00e5"};
    QTest::newRow("SMTP login refused at Yahoo")
        << QString("smtps://smtp.mail.yahoo.com") << true
        << QStringList{"S: 220 ready",      "C: EHLO *",         "S: 250-yahoo",
                       "S: 250 AUTH PLAIN", "C: AUTH PLAIN ***", "S: 535 5.7.8 Authentication failed"}
        << true << QString("Invalid username/password combination")
        << QStringList{"Yahoo krever et app-passord"};
    // A plain POP3 server where TLS was asked for: its greeting is no handshake.
    QTest::newRow("TLS asked of a plain port")
        << QString("pop3s://pop.example.test:110") << false << QStringList{"S: +OK Dovecot ready.", "X:"}
        << false << QString("TLS handshake failed")
        << QStringList{"svarte ikke med TLS p\u00e5 port 110", "pop3+stls://", "995"};
    // A TLS port waits for the handshake: no greeting comes.
    QTest::newRow("plain spoken to the POP3 TLS port")
        << QString("pop3://pop.example.test:995") << false << QStringList{"W:"} << false
        << QString("Socket Error") << QStringList{"Port 995 er for TLS", "pop3s://pop.example.test:995"};
    QTest::newRow("STARTTLS asked of the POP3 TLS port")
        << QString("pop3+stls://pop.example.test:995") << false << QStringList{"W:"} << false
        << QString("Socket Error") << QStringList{"Port 995 er for TLS"};
    QTest::newRow("plain spoken to the SMTP TLS port")
        << QString("smtp://smtp.example.test:465") << true << QStringList{"W:"} << false
        << QString("Server didn't respond.")
        << QStringList{"Port 465 er for TLS", "smtps://smtp.example.test:465"};
    QTest::newRow("STLS refused") << QString("pop3+stls://pop.example.test") << false
                                  << QStringList{"S: +OK ready", "C: STLS", "S: -ERR not here"} << false
                                  << QString("POP3 server refused STLS")
                                  << QStringList{"tilbyr ikke STARTTLS p\u00e5 port 110",
                                                 "pop3s://pop.example.test"};
    QTest::newRow("iCloud refuses the password over IMAP: app-specific password")
        << QString("imaps://imap.mail.me.com") << false
        << QStringList{"S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready", "C: A1 LOGIN \"anna\" ***",
                       "S: A1 NO [AUTHENTICATIONFAILED] Authentication failed."}
        << true << QString("Invalid username/password combination")
        << QStringList{"avviste", "iCloud krever et app-passord", "app-spesifikt passord"};
    QTest::newRow("plain spoken to the IMAP TLS port")
        << QString("imap+starttls://imap.example.test:993") << false << QStringList{"W:"} << false
        << QString("Socket Error") << QStringList{"Port 993 er for TLS", "imaps://imap.example.test:993"};
    QTest::newRow("TLS asked of a plain IMAP port")
        << QString("imaps://imap.example.test:143") << false << QStringList{"S: * OK Dovecot ready.", "X:"}
        << false << QString("TLS handshake failed")
        << QStringList{"svarte ikke med TLS p\u00e5 port 143", "imap+starttls://", "993"};
    // A TLS port that tires of waiting for the handshake and hangs up.
    QTest::newRow("plain spoken to the IMAP TLS port, which hangs up")
        << QString("imap+starttls://imap.example.test:993") << false << QStringList{"X:"} << false
        << QString("Socket Error") << QStringList{"Port 993 er for TLS", "imaps://imap.example.test:993"};
    // A server that takes the connection and says nothing: not one that
    // speaks plainly where TLS was asked for.
    QTest::newRow("silent server asked for TLS")
        << QString("imaps://imap.example.test") << false << QStringList{"Q:"} << false
        << QString("No answer to the TLS handshake")
        << QStringList{"Serveren imap.example.test tok imot tilkoblingen p\u00e5 port 993, men svarte ikke"};
    // Silent on a port of its own: it may wait for TLS, or not work at all.
    QTest::newRow("silent server, STARTTLS on another port")
        << QString("imap+starttls://imap.example.test:1143") << false << QStringList{"W:"} << false
        << QString("Socket Error")
        << QStringList{"tok imot tilkoblingen p\u00e5 port 1143, men svarte ikke", "TLS fra f\u00f8rste byte",
                       "imaps://imap.example.test:1143"};
    // A plain server on a plain port that breaks off: nothing to say about ports.
    QTest::newRow("plain port breaks off: no advice")
        << QString("pop3://pop.example.test:110") << false << QStringList{"X:"} << false
        << QString("Socket Error") << QStringList();
}

void MailProvidersTest::adviceFromPeers()
{
    QFETCH(QString, server);
    QFETCH(bool, smtp);
    QFETCH(QStringList, script);
    QFETCH(bool, pretend);
    QFETCH(QString, english);
    QFETCH(QStringList, advice);

    ScriptedServer peer(script);
    MailError error;
    if (smtp)
    {
        CSMTP client(server.toStdString(), "anna", "secret");
        client.SetSocketFactory(LoopbackFactory(pretend, peer.Port()));
        QVERIFY(!client.Connect());
        error = client.GetError();
    }
    else if (IsImapServer(server.toStdString()))
    {
        CImapClient client(server.toStdString(), "anna", "secret");
        client.SetSocketFactory(LoopbackFactory(pretend, peer.Port()));
        QVERIFY(!client.Connect());
        error = client.GetError();
    }
    else
    {
        CPop3Client client(server.toStdString(), "anna", "secret");
        client.SetSocketFactory(LoopbackFactory(pretend, peer.Port()));
        QVERIFY(!client.Connect());
        error = client.GetError();
    }
    QCOMPARE(peer.Finish(), QStringList());
    QCOMPARE(QString::fromStdString(error.text), english);

    const MailProviderTable table = ShippedTable();
    const QString told = QString::fromLatin1(
        MailSetupAdvice(smtp ? MailTask::Send : MailTask::Fetch, error, server.toStdString(), table.providers)
            .c_str());
    QCOMPARE(told.isEmpty(), advice.isEmpty());
    for (const QString& part : advice)
        QVERIFY2(told.contains(part), qPrintable(told));
}

// Each row: the task, the failure as a client gives it (its kind and cause),
// the server text, and the advice's parts ("" for none). Failures the tests
// cannot make on loopback: a name that gives no address, a connection that
// times out.
void MailProvidersTest::adviceWithoutPeer_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("advice");

    const int fetch = static_cast<int>(MailTask::Fetch);
    const int connect = static_cast<int>(MailErrorKind::Connect);
    QTest::newRow("nobody answers in time")
        << fetch << connect << static_cast<int>(platform::NetError::TimedOut)
        << QString("pop3s://pop.example.test")
        << QStringList{"Fant ikke serveren pop.example.test p\u00e5 port 995, eller den svarer ikke",
                       "koblet til Internett"};
    QTest::newRow("no such host") << fetch << connect << static_cast<int>(platform::NetError::HostNotFound)
                                  << QString("pop3s://pop.example.test")
                                  << QStringList{"Fant ikke serveren pop.example.test.", "skrevet riktig"};
    // Once the mail is taken, a deletion that fails is not a set-up mistake.
    QTest::newRow("deleting: nothing to add")
        << static_cast<int>(MailTask::Delete) << static_cast<int>(MailErrorKind::Login)
        << static_cast<int>(platform::NetError::None) << QString("pop.gmail.com") << QStringList();
    QTest::newRow("message too large: nothing to add")
        << fetch << static_cast<int>(MailErrorKind::TooLarge) << static_cast<int>(platform::NetError::None)
        << QString("pop3s://pop.gmail.com") << QStringList();
}

void MailProvidersTest::adviceWithoutPeer()
{
    QFETCH(int, task);
    QFETCH(int, kind);
    QFETCH(int, cause);
    QFETCH(QString, server);
    QFETCH(QStringList, advice);

    const MailProviderTable table = ShippedTable();
    // The text is not what decides: any will do.
    const MailError error{static_cast<MailErrorKind>(kind), "x", static_cast<platform::NetError>(cause)};
    const QString told = QString::fromLatin1(
        MailSetupAdvice(static_cast<MailTask>(task), error, server.toStdString(), table.providers).c_str());
    QCOMPARE(told.isEmpty(), advice.isEmpty());
    for (const QString& part : advice)
        QVERIFY2(told.contains(part), qPrintable(told));
}

QTEST_GUILESS_MAIN(MailProvidersTest)
#include "MailProvidersTest.moc"
