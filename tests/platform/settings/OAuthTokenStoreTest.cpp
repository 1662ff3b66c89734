// The mail accounts' OAuth sign-ins: kept sealed in the user's configuration
// folder, never a token in the clear; read back as written; other accounts'
// lines survive a save and a forget; a line that cannot be opened is no
// sign-in.

#include "platform/settings/OAuthTokenStore.h"

#include "common/TestConfigFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::StoredOAuthTokens;

class OAuthTokenStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    const TestConfigFolder m_config{m_dir.filePath("config")};

    static std::string Path() { return platform::OAuthTokenStorePath(); }

    // Every file under the configuration folder, whole.
    QByteArray AllFiles() const
    {
        QByteArray all;
        QDirIterator it(m_dir.filePath("config"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

  private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { QFile::remove(QString::fromStdString(Path())); }

    void theFileIsInTheUsersConfigurationFolder()
    {
        QCOMPARE(QString::fromStdString(Path()), m_dir.filePath("config/vimlo/oauth-tokens.conf"));
    }

    void keptSealedAndReadBack()
    {
        const StoredOAuthTokens olga{"refresh-olga-1234567890", "eyJhbGciOi.access-olga", 1767225600,
                                     "client-1", "https://login.example.no/token"};
        const StoredOAuthTokens kari{"refresh-kari-0987654321", "eyJhbGciOi.access-kari", 1767229200,
                                     "client-2", "http://127.0.0.1:8480/token"};
        platform::SaveOAuthTokens(Path(), "olga@imap.example.no", olga);
        platform::SaveOAuthTokens(Path(), "kari@outlook.office365.com", kari);
        QCOMPARE(platform::LoadOAuthTokens(Path(), "olga@imap.example.no"), olga);
        QCOMPARE(platform::LoadOAuthTokens(Path(), "kari@outlook.office365.com"), kari);
        QCOMPARE(platform::LoadOAuthTokens(Path(), "nobody@imap.example.no"), std::nullopt);

        // No token in the clear anywhere in the folder, the key's file included.
        const QByteArray all = AllFiles();
        QVERIFY(!all.isEmpty());
        for (const StoredOAuthTokens& tokens : {olga, kari})
        {
            QVERIFY(!all.contains(QByteArray::fromStdString(tokens.refreshToken)));
            QVERIFY(!all.contains(QByteArray::fromStdString(tokens.accessToken)));
        }
        QFile file(QString::fromStdString(Path()));
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void aNewSignInReplacesTheOldAndForgetKeepsOthers()
    {
        platform::SaveOAuthTokens(Path(), "olga@imap.example.no",
                                  {"r1", "a1", 10, "c", "https://t.test/token"});
        platform::SaveOAuthTokens(Path(), "kari@imap.example.no",
                                  {"r2", "a2", 20, "c", "https://t.test/token"});
        platform::SaveOAuthTokens(Path(), "olga@imap.example.no",
                                  {"r3", "a3", 30, "c", "https://t.test/token"});
        QCOMPARE(platform::LoadOAuthTokens(Path(), "olga@imap.example.no"),
                 StoredOAuthTokens({"r3", "a3", 30, "c", "https://t.test/token"}));
        platform::ForgetOAuthTokens(Path(), "olga@imap.example.no");
        QCOMPARE(platform::LoadOAuthTokens(Path(), "olga@imap.example.no"), std::nullopt);
        QCOMPARE(platform::LoadOAuthTokens(Path(), "kari@imap.example.no"),
                 StoredOAuthTokens({"r2", "a2", 20, "c", "https://t.test/token"}));
    }

    void linesThatCannotBeOpened_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("in the clear")
            << QByteArray("olga@imap.example.no=refresh access 10 c https://t.test/\n");
        QTest::newRow("no expiry") << QByteArray("olga@imap.example.no=%1 %2 c https://t.test/\n");
        QTest::newRow("a word for expiry")
            << QByteArray("olga@imap.example.no=%1 %2 soon c https://t.test/\n");
        QTest::newRow("damaged seal") << QByteArray("olga@imap.example.no=%1x %2 10 c https://t.test/\n");
        QTest::newRow("no token address") << QByteArray("olga@imap.example.no=%1 %2 10 c\n");
    }

    void linesThatCannotBeOpened()
    {
        QFETCH(QByteArray, line);
        // Sealed values of this user's key, to build the damaged lines from.
        platform::SaveOAuthTokens(Path(), "model@x", {"r", "a", 1, "c", "https://t.test/token"});
        QFile file(QString::fromStdString(Path()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> sealed = file.readAll().trimmed().split('=').mid(1).join('=').split(' ');
        file.close();
        QCOMPARE(sealed.size(), 5);
        line.replace("%1", sealed[0]).replace("%2", sealed[1]);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(line);
        file.close();
        QCOMPARE(platform::LoadOAuthTokens(Path(), "olga@imap.example.no"), std::nullopt);
    }

    void aKeyTheFileCannotHoldIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 platform::SaveOAuthTokens(Path(), "olga=x@imap.example.no",
                                                           {"r", "a", 1, "c", "https://t.test/token"}));
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            platform::SaveOAuthTokens(Path(), "olga@imap.example.no",
                                      {"r", "a", 1, "a client", "https://t.test/token"}));
    }
};

QTEST_APPLESS_MAIN(OAuthTokenStoreTest)
#include "OAuthTokenStoreTest.moc"
