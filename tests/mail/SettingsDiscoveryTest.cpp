// Finding an address's mail settings: the autoconfig file as domains write
// it, the addresses it is fetched from, and the whole search through
// `vimlo-mail discover` against a name server and web server of the test's
// own on loopback (the order of the steps, TLS only, the time limit).

#include "mail/SettingsDiscovery.h"
#include "mail/AutoconfigXml.h"
#include "platform/net/HttpsGet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class SettingsDiscoveryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;
    QProcess m_servers;
    QString m_address; // the loopback address the servers listen on
    QString m_dnsPort;
    QString m_skip;

    QMap<QString, QString> Discover(const QString& address, int* exitCode = nullptr)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VIMLO_DNS_SERVER", m_address + ":" + m_dnsPort);
        env.insert("VIMLO_AUTOCONFIG_DATABASE", "https://db-server.test/v1.1/");
        env.insert("SSL_CERT_FILE", m_state.filePath("ca.pem"));
        tool.setProcessEnvironment(env);
        tool.start(VIMLO_MAIL_TOOL, {"discover", "--program", VIMLO_DATA, address});
        QMap<QString, QString> found;
        if (!tool.waitForFinished(30000))
            return found;
        if (exitCode != nullptr)
            *exitCode = tool.exitCode();
        for (const QString& line :
             QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            found.insert(line.section('=', 0, 0), line.section('=', 1));
        return found;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        // An address of its own, so that two runs at once do not meet on port 443.
        m_address = QStringLiteral("127.0.%1.%2")
                        .arg(QRandomGenerator::global()->bounded(100, 250))
                        .arg(QRandomGenerator::global()->bounded(2, 250));
        m_servers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_servers.start("python3", {DISCOVERY_SERVERS, m_state.path(), m_address});
        QVERIFY(m_servers.waitForStarted());
        QVERIFY(m_servers.waitForReadyRead(30000));
        const QString ready = QString::fromUtf8(m_servers.readLine()).trimmed();
        if (ready.startsWith("cannot"))
            m_skip = ready;
        else
        {
            QVERIFY2(ready.startsWith("ready "), qPrintable(ready));
            m_dnsPort = ready.section(' ', 1, 1);
        }
    }
    void cleanupTestCase()
    {
        m_servers.closeWriteChannel();
        m_servers.kill();
        m_servers.waitForFinished();
    }

    void readsAutoconfigFiles_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("incoming"); // "type host port socket user auth..."
        QTest::addColumn<QStringList>("outgoing");
        QTest::newRow("as providers write it")
            << QByteArray("<?xml version=\"1.0\"?>\n<clientConfig version=\"1.1\"><emailProvider id=\"e.no\">"
                          "<incomingServer type=\"imap\">\n  <hostname> IMAP.e.no </hostname><port>993</port>"
                          "<socketType>SSL</socketType><username>%EMAILADDRESS%</username>"
                          "<authentication>OAuth2</authentication><authentication>password-cleartext"
                          "</authentication></incomingServer><outgoingServer type='smtp'><hostname>smtp.e.no"
                          "</hostname><port>587</port><socketType>STARTTLS</socketType></outgoingServer>"
                          "</emailProvider></clientConfig>")
            << QStringList{"imap imap.e.no 993 SSL %EMAILADDRESS% OAuth2 password-cleartext"}
            << QStringList{"smtp smtp.e.no 587 STARTTLS "};
        QTest::newRow("comments, entities, a prefix, two servers")
            << QByteArray(
                   "<clientConfig><!-- <incomingServer type=\"pop3\"> --><incomingServer type=\"POP3\">"
                   "<hostname>pop.a&amp;b.no</hostname><port>995</port><socketType>SSL</socketType>"
                   "<username>&#37;EMAILLOCALPART%</username></incomingServer>"
                   "<cfg:incomingServer type=\"imap\"><cfg:hostname>i.no</cfg:hostname>"
                   "</cfg:incomingServer></clientConfig>")
            << QStringList{"pop3 pop.a&b.no 995 SSL %EMAILLOCALPART%", "imap i.no 0  "} << QStringList{};
        QTest::newRow("cut short") << QByteArray("<clientConfig><incomingServer type=\"imap\"><hostname>x")
                                   << QStringList{} << QStringList{};
    }
    void readsAutoconfigFiles()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, incoming);
        QFETCH(QStringList, outgoing);
        const AutoconfigDocument document = ParseAutoconfig(xml.toStdString());
        QVERIFY(document.read);
        const auto shown = [](const std::vector<AutoconfigServer>& servers)
        {
            QStringList lines;
            for (const AutoconfigServer& s : servers)
            {
                QString line =
                    QString::fromStdString(s.type + " " + s.hostname + " " + std::to_string(s.port) + " " +
                                           s.socketType + " " + s.username);
                for (const std::string& way : s.authentication)
                    line += " " + QString::fromStdString(way);
                lines << line;
            }
            return lines;
        };
        QCOMPARE(shown(document.incoming), incoming);
        QCOMPARE(shown(document.outgoing), outgoing);
        QCOMPARE(FillInLogin("%EMAILLOCALPART%.%EMAILDOMAIN%", "kari@skole.no"),
                 std::string("kari.skole.no"));
        QCOMPARE(FillInLogin("%EMAILADDRESS%", "kari@skole.no"), std::string("kari@skole.no"));
    }

    void readsHttpsAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed"); // "host port target", empty when refused
        QTest::newRow("plain") << "https://autoconfig.e.no/mail/config-v1.1.xml?emailaddress=a@e.no"
                               << "autoconfig.e.no 443 /mail/config-v1.1.xml?emailaddress=a@e.no";
        QTest::newRow("port, capitals, no path") << "HTTPS://E.no:8443"
                                                 << "e.no 8443 /";
        QTest::newRow("a fragment is not sent") << "https://e.no/a#b"
                                                << "e.no 443 /a";
        QTest::newRow("http is refused") << "http://e.no/"
                                         << "";
        QTest::newRow("a bad port") << "https://e.no:99999/"
                                    << "";
        QTest::newRow("a user part") << "https://u@e.no/"
                                     << "";
    }
    void readsHttpsAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        const std::optional<platform::HttpsUrl> url = platform::HttpsUrl::Parse(text.toStdString());
        QCOMPARE(url ? QString::fromStdString(url->host + " " + std::to_string(url->port) + " " + url->target)
                     : QString(),
                 parsed);
    }

    // Each shipped provider is found from its domains, as the provider list writes it.
    void findsEveryShippedProvider()
    {
        QFile domainsFile(VIMLO_DATA "/MailDomains.txt");
        QVERIFY(domainsFile.open(QIODevice::ReadOnly));
        const auto domains = ParseMailDomains(domainsFile.readAll().toStdString());
        QVERIFY(domains.size() >= 7);
        const MailProviderTable table = LoadMailProviders(VIMLO_DATA "/MailProviders.txt");
        DiscoveryOptions options;
        options.providers = table.providers;
        options.providerDomains = domains;
        for (const auto& [domain, name] : domains)
        {
            const auto provider = std::find_if(table.providers.begin(), table.providers.end(),
                                               [&name](const MailProvider& p) { return p.name == name; });
            QVERIFY2(provider != table.providers.end(), name.c_str());
            const DiscoveredSettings found = DiscoverMailSettings("kari@" + domain, options);
            QCOMPARE(int(found.source), int(DiscoverySource::ProviderList));
            QCOMPARE(found.incoming, provider->receive);
            QCOMPARE(found.outgoing, provider->smtp);
            QCOMPARE(found.login, "kari@" + domain);
        }
    }

    // The search's order and what it takes, through the support command.
    void findsSettingsInTheirOrder_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // key=value lines that must be printed
        QTest::addColumn<int>("exitCode");
        QTest::newRow("the domain's own autoconfig host")
            << "kari@ac.test"
            << "source=autoconfig,incoming=imaps://imap.ac.test:993,outgoing=smtps://"
               "smtp.ac.test:465,login=kari,"
               "auth=password"
            << 0;
        QTest::newRow("the well-known address; the plain server passed over")
            << "per@wk.test"
            << "source=well-known,incoming=pop3s://pop.wk.test:995,outgoing=smtp+starttls://smtp.wk.test:587,"
               "login=per@wk.test"
            << 0;
        QTest::newRow("the shared database")
            << "ola@db.test"
            << "source=shared-database,incoming=imap+starttls://imap.db.test:143" << 0;
        QTest::newRow("SRV records, by priority")
            << "ida@srv.test"
            << "source=srv,incoming=imaps://imap.srv.test:993,outgoing=smtps://"
               "mail.srv.test:465,login=ida@srv.test"
            << 0;
        QTest::newRow("through the MX host's domain")
            << "eva@hosted.test"
            << "source=autoconfig,domain=mailhost.test,mx=yes,login=eva@hosted.test" << 0;
        QTest::newRow("a plain-text-only result is refused") << "bo@plain.test"
                                                             << "source=none,refused=plain" << 1;
        QTest::newRow("a file cut short is no settings") << "al@half.test"
                                                         << "source=none" << 1;
        QTest::newRow("a server that never answers") << "li@slow.test"
                                                     << "source=none" << 1;
        QTest::newRow("nothing anywhere") << "x@nowhere.test"
                                          << "source=none" << 1;
        QTest::newRow("the provider list before any lookup")
            << "x@gmail.com"
            << "source=provider-list,incoming=pop3s://pop.gmail.com" << 0;
    }
    void findsSettingsInTheirOrder()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QFETCH(int, exitCode);
        QElapsedTimer clock;
        clock.start();
        int code = -1;
        const QMap<QString, QString> found = Discover(address, &code);
        // A safety net only: the search's own limit is 10 seconds.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(code, exitCode);
        for (const QString& pair : expected.split(','))
            QCOMPARE(found.value(pair.section('=', 0, 0)), pair.section('=', 1));
        QVERIFY(!found.value("text").isEmpty());
    }
};

QTEST_GUILESS_MAIN(SettingsDiscoveryTest)
#include "SettingsDiscoveryTest.moc"
