// A sent letter's copy in the account's sent folder, against scripted IMAP
// peers, each replayed whole and in 1- and 3-byte pieces: the folder found by
// its special use, by the \Sent attribute of a plain LIST, by its name under
// Courier's namespace; made when missing (marked where CREATE-SPECIAL-USE is
// offered); a copy an earlier try made found and not made again; an APPEND
// refused. Then which accounts want a copy: IMAP ones, not POP3 ones, and not
// those of a provider that files sent mail itself.

#include "MailErrorKinds.h"
#include "ScriptedServer.h"
#include "mail/MailProviders.h"
#include "mail/MakeSendJob.h"
#include "mail/SentCopy.h"
#include "model/Stores.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace
{

// The letter as the SMTP server took it: a line with a dot of its own stays one dot.
const std::string kLetter = "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\nFrom: anna@vimlo.test\r\n"
                            "Message-ID: <u1.vimlo@vimlo.test>\r\n\r\nVIMLO: sol \r\n.\r\n";
const QString kMessageId = "<u1.vimlo@vimlo.test>";

QStringList Greeting(const QString& capabilities)
{
    return {"S: * OK [CAPABILITY IMAP4rev1 " + capabilities + "] ready", "C: A1 LOGIN \"anna\" \"anna-pass\"",
            "S: A1 OK [CAPABILITY IMAP4rev1 " + capabilities + "] Logged in"};
}

// The APPEND of kLetter into `folder` as command `tag`, answered with `reply`.
QStringList Append(int tag, const QString& folder, const QString& reply)
{
    const QString a = QStringLiteral("A%1").arg(tag);
    QStringList rows{QStringLiteral("C: %1 APPEND \"%2\" (\\Seen) {%3}").arg(a, folder).arg(kLetter.size()),
                     "S: + Ready for literal data"};
    for (const QString& line : QString::fromStdString(kLetter).split("\r\n"))
        rows << "C: " + line;
    return rows << "S: " + a + " " + reply;
}

QStringList Logout(int tag)
{
    const QString a = QStringLiteral("A%1").arg(tag);
    return {"C: " + a + " LOGOUT", "S: * BYE Logging out", "S: " + a + " OK Logout completed"};
}

const QStringList kDovecotList = {"C: A2 LIST \"\" \"*\"", "S: * LIST (\\HasNoChildren) \".\" INBOX",
                                  "S: A2 OK List completed"};

} // namespace

class SentFolderPeerTest : public QObject
{
    Q_OBJECT

  private slots:
    void copy_data();
    void copy();
    void accountsThatWantACopy_data();
    void accountsThatWantACopy();
    void providerField_data();
    void providerField();
};

// Each row: the server's script, whether an earlier try may have made the
// copy, and the failure the copy ends with.
void SentFolderPeerTest::copy_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("lookFirst");
    QTest::addColumn<MailErrorKind>("kind");
    QTest::addColumn<QString>("error");

    QTest::newRow("found by its special use")
        << Greeting("LIST-EXTENDED SPECIAL-USE") +
               QStringList{"C: A2 LIST (SPECIAL-USE) \"\" \"*\"",
                           "S: * LIST (\\HasNoChildren \\Sent) \"/\" \"Sendte elementer\"",
                           "S: * LIST (\\HasNoChildren \\Trash) \"/\" Papirkurv", "S: A2 OK List completed"} +
               Append(3, "Sendte elementer", "OK [APPENDUID 7 1] Append completed") + Logout(4)
        << false << MailErrorKind::None << "OK";
    QTest::newRow("marked \\Sent in a plain LIST")
        << Greeting("") +
               QStringList{"C: A2 LIST \"\" \"*\"",
                           "S: * LIST (\\HasNoChildren) \".\" INBOX",
                           "S: * LIST (\\HasNoChildren) \".\" Sent",
                           "S: * LIST (\\HasNoChildren \\Sent) \".\" {13}",
                           "S: Sent Messages",
                           "S: A2 OK List completed"} +
               Append(3, "Sent Messages", "OK Append completed") + Logout(4)
        << false << MailErrorKind::None << "OK";
    QTest::newRow("named Sendt under Courier's namespace")
        << Greeting("NAMESPACE") +
               QStringList{"C: A2 LIST \"\" \"*\"",
                           "S: * LIST (\\HasNoChildren) \".\" \"INBOX\"",
                           "S: * LIST (\\HasNoChildren) \".\" \"Sendt\"",
                           "S: * LIST (\\HasNoChildren) \".\" \"INBOX.sendt\"",
                           "S: A2 OK LIST completed",
                           "C: A3 NAMESPACE",
                           "S: * NAMESPACE ((\"INBOX.\" \".\")) NIL ((\"#shared.\" \".\"))",
                           "S: A3 OK NAMESPACE completed"} +
               Append(4, "INBOX.sendt", "OK APPEND completed") + Logout(5)
        << false << MailErrorKind::None << "OK";
    QTest::newRow("missing: made under Courier's namespace")
        << Greeting("NAMESPACE") +
               QStringList{"C: A2 LIST \"\" \"*\"",
                           "S: * LIST (\\HasNoChildren) \".\" \"INBOX\"",
                           "S: * LIST (\\HasNoChildren) \".\" \"INBOX.Trash\"",
                           "S: A2 OK LIST completed",
                           "C: A3 NAMESPACE",
                           "S: * NAMESPACE ((\"INBOX.\" \".\")) NIL NIL",
                           "S: A3 OK NAMESPACE completed",
                           "C: A4 CREATE \"INBOX.Sent\"",
                           "S: A4 OK \"INBOX.Sent\" created."} +
               Append(5, "INBOX.Sent", "OK APPEND completed") + Logout(6)
        << false << MailErrorKind::None << "OK";
    QTest::newRow("missing: made and marked with CREATE-SPECIAL-USE")
        << Greeting("LIST-EXTENDED SPECIAL-USE CREATE-SPECIAL-USE") +
               QStringList{"C: A2 LIST (SPECIAL-USE) \"\" \"*\"", "S: A2 OK List completed"} +
               QStringList{"C: A3 LIST \"\" \"*\"", "S: * LIST (\\HasNoChildren) \".\" INBOX",
                           "S: A3 OK List completed", "C: A4 CREATE \"Sent\" (USE (\\Sent))",
                           "S: A4 OK Create completed"} +
               Append(5, "Sent", "OK Append completed") + Logout(6)
        << false << MailErrorKind::None << "OK";
    QTest::newRow("missing, made, looked for in vain: nothing to look in yet")
        << Greeting("") + kDovecotList + QStringList{"C: A3 CREATE \"Sent\"", "S: A3 OK Create completed"} +
               Append(4, "Sent", "OK Append completed") + Logout(5)
        << true << MailErrorKind::None << "OK";
    QTest::newRow("an earlier try made it: not made again")
        << Greeting("") +
               QStringList{"C: A2 LIST \"\" \"*\"",
                           "S: * LIST (\\Sent) \".\" Sent",
                           "S: A2 OK List completed",
                           "C: A3 EXAMINE \"Sent\"",
                           "S: * 1 EXISTS",
                           "S: * OK [UIDVALIDITY 3] UIDs valid",
                           "S: A3 OK [READ-ONLY] Examine completed",
                           "C: A4 UID SEARCH HEADER Message-ID \"" + kMessageId + "\"",
                           "S: * SEARCH 12",
                           "S: A4 OK Search completed"} +
               Logout(5)
        << true << MailErrorKind::None << "OK";
    QTest::newRow("looked for and not there: made")
        << Greeting("") +
               QStringList{"C: A2 LIST \"\" \"*\"",
                           "S: * LIST (\\Sent) \".\" Sent",
                           "S: A2 OK List completed",
                           "C: A3 EXAMINE \"Sent\"",
                           "S: A3 OK [READ-ONLY] Examine completed",
                           "C: A4 UID SEARCH HEADER Message-ID \"" + kMessageId + "\"",
                           "S: * SEARCH",
                           "S: A4 OK Search completed"} +
               Append(5, "Sent", "OK Append completed") + Logout(6)
        << true << MailErrorKind::None << "OK";
    QTest::newRow("APPEND refused") << Greeting("") + kDovecotList +
                                           QStringList{"C: A3 CREATE \"Sent\"", "S: A3 OK Create completed"} +
                                           Append(4, "Sent", "NO [OVERQUOTA] Quota exceeded") + Logout(5)
                                    << false << MailErrorKind::Refused
                                    << "Could not put the message in the folder";
    QTest::newRow("folder cannot be made")
        << Greeting("") + kDovecotList +
               QStringList{"C: A3 CREATE \"Sent\"", "S: A3 NO [NOPERM] Permission denied"} + Logout(4)
        << false << MailErrorKind::Refused << "Could not create the folder";
    QTest::newRow("LIST refused") << Greeting("") +
                                         QStringList{"C: A2 LIST \"\" \"*\"",
                                                     "S: A2 BAD Error in IMAP command"} +
                                         Logout(3)
                                  << false << MailErrorKind::Refused << "Could not list the folders";
    QTest::newRow("connection lost before the APPEND's answer")
        << Greeting("") + kDovecotList + QStringList{"C: A3 CREATE \"Sent\"", "S: A3 OK Create completed"} +
               Append(4, "Sent", "OK").mid(0, 2) + QStringList{"X:"}
        << false << MailErrorKind::Socket << "*";
    QTest::newRow("wrong password") << QStringList{"S: * OK [CAPABILITY IMAP4rev1] ready",
                                                   "C: A1 LOGIN \"anna\" \"anna-pass\"",
                                                   "S: A1 NO [AUTHENTICATIONFAILED] Authentication failed."}
                                    << false << MailErrorKind::Login
                                    << "Invalid username/password combination";
}

void SentFolderPeerTest::copy()
{
    QFETCH(QStringList, script);
    QFETCH(bool, lookFirst);
    QFETCH(MailErrorKind, kind);
    QFETCH(QString, error);

    for (const std::size_t pieces : {std::size_t(0), std::size_t(1), std::size_t(3)})
    {
        ScriptedServer server(script);
        CImapClient client("imaps://127.0.0.1:" + std::to_string(server.Port()), "anna", "anna-pass");
        QStringList tlsHosts;
        client.SetSocketFactory(PretendTlsFactory(pieces, 5s, &tlsHosts));
        const MailError failure = PutInSentFolder(client, lookFirst, kLetter, kMessageId.toStdString());
        const QStringList faults = server.Finish();
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(pieces) + ": " + faults.join("; ")));
        QCOMPARE(failure.kind, kind);
        if (error != "*")
            QCOMPARE(QString::fromStdString(failure.text), error);
    }
}

// Each row: the sender's SMTP and receiving servers (and the defaults), and
// the receiving server the copy goes to ("" for none).
void SentFolderPeerTest::accountsThatWantACopy_data()
{
    QTest::addColumn<QString>("smtp");
    QTest::addColumn<QString>("receiving");
    QTest::addColumn<QString>("defaultReceiving");
    QTest::addColumn<QString>("copyTo");

    QTest::newRow("own IMAP account") << "smtps://smtp.example.no"
                                      << "imaps://imap.example.no"
                                      << ""
                                      << "imaps://imap.example.no";
    QTest::newRow("the default IMAP server") << ""
                                             << ""
                                             << "imap.example.no:993"
                                             << "imap.example.no:993";
    QTest::newRow("POP3") << "smtps://smtp.example.no"
                          << "pop3s://pop.example.no"
                          << ""
                          << "";
    QTest::newRow("Gmail over IMAP: its SMTP server files it") << "smtps://smtp.gmail.com"
                                                               << "imaps://imap.gmail.com"
                                                               << ""
                                                               << "";
    QTest::newRow("Microsoft 365: its receiving server's provider files it")
        << "smtps://smtp.example.no"
        << "imaps://OUTLOOK.office365.com"
        << ""
        << "";
    QTest::newRow("iCloud files nothing itself") << "smtp+starttls://smtp.mail.me.com"
                                                 << "imaps://imap.mail.me.com"
                                                 << ""
                                                 << "imaps://imap.mail.me.com";
}

void SentFolderPeerTest::accountsThatWantACopy()
{
    QFETCH(QString, smtp);
    QFETCH(QString, receiving);
    QFETCH(QString, defaultReceiving);
    QFETCH(QString, copyTo);

    QTemporaryDir shipped;
    QVERIFY(QFile::copy(VIMLO_DATA "/MailProviders.txt", shipped.filePath("MailProviders.txt")));
    CStores stores;
    stores.session.SetShippedFolder(shipped.path().toStdString() + "/");
    stores.session.SetPop3Server(defaultReceiving.toStdString());
    CUser anna;
    anna.SetLogin("anna");
    anna.SetPassword("anna-pass");
    anna.SetSmtpServer(smtp.toStdString());
    anna.SetPop3Server(receiving.toStdString());
    const SentCopyAccount account = SentCopyAccountFor(stores, &anna, smtp.toStdString());
    QCOMPARE(QString::fromStdString(account.server), copyTo);
    QCOMPARE(account.Wanted(), !copyTo.isEmpty());
    if (account.Wanted())
    {
        QCOMPARE(account.login, std::string("anna"));
        QCOMPARE(account.password, std::string("anna-pass"));
        QVERIFY(!account.lookFirst);
    }
}

// The provider list's sixth field: the provider files sent mail itself.
void SentFolderPeerTest::providerField_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("files");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("five fields") << QByteArray("P | smtps://s.no | imaps://i.no | passord | Hjelp") << false
                                 << QByteArray();
    QTest::newRow("lagrer-sendt") << QByteArray(
                                         "P | smtps://s.no | imaps://i.no | passord | Hjelp | lagrer-sendt")
                                  << true << QByteArray();
    QTest::newRow("an empty sixth field")
        << QByteArray("P | smtps://s.no | imaps://i.no | passord | Hjelp | ") << false << QByteArray();
    QTest::newRow("an unknown sixth field")
        << QByteArray("P | smtps://s.no | imaps://i.no | passord | Hjelp | lagrer") << false
        << QByteArray("Linje 1 i MailProviders.txt har ukjent felt \"lagrer\" (lagrer-sendt eller "
                      "OAuth-innstillinger).");
}

void SentFolderPeerTest::providerField()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, files);
    QFETCH(QByteArray, error);

    const MailProviderTable table = ParseMailProviders(line.toStdString());
    QCOMPARE(QByteArray::fromStdString(table.error), error);
    if (error.isEmpty())
    {
        QCOMPARE(table.providers.front().name, std::string("P"));
        QCOMPARE(table.providers.front().filesSentMail, files);
    }
    else
        QCOMPARE(table.providers.size(), std::size_t(1)); // the one by hand alone
}

QTEST_APPLESS_MAIN(SentFolderPeerTest)
#include "SentFolderPeerTest.moc"
