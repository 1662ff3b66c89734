// The random pieces of a sign-in: the PKCE verifier and its S256 challenge,
// the state and its check, and Base64 in both alphabets.

#include "platform/Pkce.h"
#include "platform/Base64.h"

#include <QtTest>

#include <set>

class PkceTest : public QObject
{
    Q_OBJECT

  private slots:
    void challengeOfVerifier_data();
    void challengeOfVerifier();
    void verifierShape_data();
    void verifierShape();
    void freshPairs();
    void stateCheck_data();
    void stateCheck();
    void base64_data();
    void base64();
};

void PkceTest::challengeOfVerifier_data()
{
    QTest::addColumn<QByteArray>("verifier");
    QTest::addColumn<QByteArray>("challenge");
    // RFC 7636, appendix B.
    QTest::newRow("rfc 7636") << QByteArray("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")
                              << QByteArray("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Computed with Python's hashlib and base64.urlsafe_b64encode.
    QTest::newRow("64 characters") << QByteArray(
                                          "dBjftJeZ4CVP-mJ92IYiFBh_ffOdQsokrWdGqcShU9wq0I9gDS3gkcaUo6dcoJqc")
                                   << QByteArray("4xu6sxUdbc4Rp1dO2206LNMAbBlbVqCyTvioUYfh_XM");
}

void PkceTest::challengeOfVerifier()
{
    QFETCH(QByteArray, verifier);
    QFETCH(QByteArray, challenge);
    QCOMPARE(QByteArray::fromStdString(platform::PkceS256Challenge(verifier.toStdString())), challenge);
}

void PkceTest::verifierShape_data()
{
    QTest::addColumn<QByteArray>("verifier");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("42 characters") << QByteArray(42, 'a') << false;
    QTest::newRow("43 characters") << QByteArray(43, 'a') << true;
    QTest::newRow("128 characters") << QByteArray(128, 'Z') << true;
    QTest::newRow("129 characters") << QByteArray(129, 'Z') << false;
    QTest::newRow("unreserved marks") << QByteArray("abc-._~").repeated(7) << true;
    QTest::newRow("a plus") << QByteArray(42, 'a') + "+" << false;
    QTest::newRow("a slash") << QByteArray(42, 'a') + "/" << false;
    QTest::newRow("padding") << QByteArray(42, 'a') + "=" << false;
    QTest::newRow("a blank") << QByteArray(42, 'a') + " " << false;
    QTest::newRow("an 8-bit byte") << QByteArray(42, 'a') + "\xe5" << false;
}

void PkceTest::verifierShape()
{
    QFETCH(QByteArray, verifier);
    QFETCH(bool, allowed);
    QCOMPARE(platform::IsPkceVerifier(verifier.toStdString()), allowed);
}

void PkceTest::freshPairs()
{
    // Each sign-in gets its own verifier and state, of the allowed shape, and
    // the challenge belongs to its verifier.
    std::set<std::string> verifiers;
    std::set<std::string> states;
    for (int i = 0; i < 50; ++i)
    {
        const platform::PkcePair pair = platform::MakePkcePair();
        QVERIFY(platform::IsPkceVerifier(pair.verifier));
        QCOMPARE(pair.verifier.size(), std::size_t(43));
        QCOMPARE(pair.challenge, platform::PkceS256Challenge(pair.verifier));
        QVERIFY(verifiers.insert(pair.verifier).second);
        const std::string state = platform::MakeOAuthState();
        QCOMPARE(state.size(), std::size_t(22));
        QVERIFY(state.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
                std::string::npos);
        QVERIFY(states.insert(state).second);
    }
}

void PkceTest::stateCheck_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("returned");
    QTest::addColumn<bool>("same");
    QTest::newRow("the same") << QByteArray("Qm9vLWJvby1ib28") << QByteArray("Qm9vLWJvby1ib28") << true;
    QTest::newRow("one letter off") << QByteArray("Qm9vLWJvby1ib28") << QByteArray("Qm9vLWJvby1ib29")
                                    << false;
    QTest::newRow("letter case") << QByteArray("Qm9vLWJvby1ib28") << QByteArray("qm9vLWJvby1ib28") << false;
    QTest::newRow("shorter") << QByteArray("Qm9vLWJvby1ib28") << QByteArray("Qm9vLWJvby1ib2") << false;
    QTest::newRow("longer") << QByteArray("Qm9vLWJvby1ib28") << QByteArray("Qm9vLWJvby1ib28x") << false;
    QTest::newRow("none came back") << QByteArray("Qm9vLWJvby1ib28") << QByteArray() << false;
    QTest::newRow("none was sent") << QByteArray() << QByteArray() << false;
}

void PkceTest::stateCheck()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, returned);
    QFETCH(bool, same);
    QCOMPARE(platform::SameOAuthState(sent.toStdString(), returned.toStdString()), same);
}

void PkceTest::base64_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // RFC 4648, section 10, and bytes where the two alphabets differ.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("f") << QByteArray("f");
    QTest::newRow("fo") << QByteArray("fo");
    QTest::newRow("foo") << QByteArray("foo");
    QTest::newRow("foob") << QByteArray("foob");
    QTest::newRow("fooba") << QByteArray("fooba");
    QTest::newRow("foobar") << QByteArray("foobar");
    QTest::newRow("62 and 63") << QByteArray("\xfb\xff\xbf", 3);
    QTest::newRow("a NUL and %x01") << QByteArray("\0user\x01", 6);
}

void PkceTest::base64()
{
    QFETCH(QByteArray, bytes);
    const std::string view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(QByteArray::fromStdString(platform::EncodeBase64(view)), bytes.toBase64());
    QCOMPARE(QByteArray::fromStdString(platform::EncodeBase64Url(view)),
             bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QTEST_APPLESS_MAIN(PkceTest)
#include "PkceTest.moc"
