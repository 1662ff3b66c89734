// The letters that wait to be sent and the adult's messages, each in a file
// beside the mailbox: their bytes, their order, a restart, damage. The
// mailbox's own file is never touched by them.

#include "TestBytes.h"
#include "model/Stores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class OutboxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString Path(const char* name) const { return m_dir->filePath(name); }

    std::unique_ptr<CStores> Stores() const
    {
        auto stores = std::make_unique<CStores>();
        stores->mailbox.SetFileName(Path("emails.vimlo").toStdString());
        return stores;
    }

  private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Each letter as "emails.vimlo" holds an e-mail: id, path (the
    // Message-ID's text), read flag (a try was begun), To, From, time, body.
    void lettersAreWrittenInTheMailboxLayout_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("tried");
        QTest::addColumn<QString>("hex"); // the file after the count
        QTest::newRow("waiting") << QByteArray("VIMLO: anna ") << false
                                 << "01 00 00 00 02 75 31 00 00 00 00 03 62 40 63 03 61 40 62 00 F1 53 65 "
                                    "0C 56 49 4D 4C 4F 3A 20 61 6E 6E 61 20";
        QTest::newRow("tried, Windows-1252 word") << QByteArray("VIMLO: bl\xe5") << true
                                                  << "01 00 00 00 02 75 31 01 00 00 00 03 62 40 63 03 61 40 "
                                                     "62 00 F1 53 65 0A 56 49 4D 4C 4F 3A 20 62 6C "
                                                     "E5";
        QTest::newRow("a body of 300 bytes")
            << QByteArray(300, 'x') << false
            << "01 00 00 00 02 75 31 00 00 00 00 03 62 40 63 03 61 40 62 00 F1 53 65 FF 2C 01 " +
                   QString("78 ").repeated(300).trimmed();
    }

    void lettersAreWrittenInTheMailboxLayout()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, tried);
        QFETCH(QString, hex);
        auto stores = Stores();
        CEmail* letter = stores->outbox.Add("a@b", "b@c", line.toStdString(), 1700000000, "u1");
        letter->SetRead(tried);
        stores->outbox.Save();
        const QByteArray bytes = ReadAll(Path("emails.vimlo.outbox"));
        QCOMPARE(ToHex(bytes.left(4).toStdString()), QString("01 00 00 00"));
        QCOMPARE(ToHex(bytes.mid(4).toStdString()), hex);
        // The mailbox's own file is not made or touched.
        QVERIFY(!QFile::exists(Path("emails.vimlo")));

        auto restarted = Stores();
        restarted->outbox.Load();
        QCOMPARE(restarted->outbox.GetCount(), 1);
        const CEmail& read = *restarted->outbox.GetAt(0);
        QCOMPARE(read.GetBody(), line.toStdString());
        QCOMPARE(OutboxUniqueText(read), std::string("u1"));
        QCOMPARE(OutboxTryBegun(read), tried);
        QCOMPARE(read.GetFrom(), std::string("a@b"));
        QCOMPARE(read.GetTo(), std::string("b@c"));
        QCOMPARE(read.GetTime(), 1700000000u);
    }

    // Letters keep their order across a restart; a letter taken out leaves
    // the others' order, and a new one goes last with an id none has.
    void orderAndIdsAcrossARestart()
    {
        auto stores = Stores();
        for (const char* line : {"VIMLO: a ", "VIMLO: b ", "VIMLO: c "})
            stores->outbox.Add("a@b", "b@c", line, 0, line);
        QVERIFY(stores->outbox.Take(stores->outbox.GetAt(1)->GetId()));
        QVERIFY(!stores->outbox.Take(99));
        stores->outbox.Save();

        auto restarted = Stores();
        restarted->outbox.Load();
        QCOMPARE(restarted->outbox.GetCount(), 2);
        QCOMPARE(restarted->outbox.GetAt(0)->GetBody(), std::string("VIMLO: a "));
        QCOMPARE(restarted->outbox.GetAt(1)->GetBody(), std::string("VIMLO: c "));
        const std::uint32_t id = restarted->outbox.Add("a@b", "b@c", "VIMLO: d ", 0, "d")->GetId();
        QVERIFY(id > restarted->outbox.GetAt(0)->GetId() && id > restarted->outbox.GetAt(1)->GetId());
        // In flight is a mark of this run only.
        restarted->outbox.SetInFlight(id, true);
        QVERIFY(restarted->outbox.IsInFlight(id));
        restarted->outbox.SetInFlight(id, false);
        QVERIFY(!restarted->outbox.IsInFlight(id));
    }

    // No letter waits: no file is made by a load.
    void aMissingFileHoldsNoneAndIsNotMade()
    {
        auto stores = Stores();
        stores->outbox.Load();
        stores->adultMessages.Load();
        QCOMPARE(stores->outbox.GetCount(), 0);
        QCOMPARE(stores->adultMessages.GetCount(), 0);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    }

    // A damaged outbox keeps the letters before the damage, and its bytes are
    // set aside so that no save writes over the letter it still holds.
    void aDamagedOutboxKeepsWhatItCouldRead()
    {
        auto stores = Stores();
        stores->outbox.Add("a@b", "b@c", "VIMLO: a ", 0, "a");
        stores->outbox.Add("a@b", "b@c", "VIMLO: b ", 0, "b");
        stores->outbox.Save();
        const QByteArray whole = ReadAll(Path("emails.vimlo.outbox"));
        QFile file(Path("emails.vimlo.outbox"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(whole.left(whole.size() - 3));
        file.close();

        auto restarted = Stores();
        QVERIFY_THROWS_EXCEPTION(CArchiveException, restarted->outbox.Load());
        QCOMPARE(restarted->outbox.GetCount(), 1);
        QCOMPARE(restarted->outbox.GetAt(0)->GetBody(), std::string("VIMLO: a "));
        QCOMPARE(ReadAll(Path("emails.vimlo.outbox.damaged")), whole.left(whole.size() - 3));
    }

    // The adult's messages: a count, then time and text each; Windows-1252
    // kept byte for byte; the oldest go when there are too many.
    void adultMessagesAreKept()
    {
        auto stores = Stores();
        stores->adultMessages.Add(0x01020304, "Beklager \xe5\x80");
        stores->adultMessages.Save();
        QCOMPARE(ToHex(ReadAll(Path("emails.vimlo.messages")).toStdString()),
                 QString("01 00 00 00 04 03 02 01 0B 42 65 6B 6C 61 67 65 72 20 E5 80"));

        for (int i = 1; i <= CAdultMessages::kMaxMessages; ++i)
            stores->adultMessages.Add(static_cast<std::uint32_t>(i), "m" + std::to_string(i));
        QCOMPARE(stores->adultMessages.GetCount(), CAdultMessages::kMaxMessages);
        QCOMPARE(stores->adultMessages.GetAt(0).text, std::string("m1"));
        stores->adultMessages.RemoveAt(0);
        stores->adultMessages.RemoveAt(-1);
        stores->adultMessages.RemoveAt(CAdultMessages::kMaxMessages);
        stores->adultMessages.Save();

        auto restarted = Stores();
        restarted->adultMessages.Load();
        QCOMPARE(restarted->adultMessages.GetCount(), CAdultMessages::kMaxMessages - 1);
        QCOMPARE(restarted->adultMessages.GetAt(0).text, std::string("m2"));
        QCOMPARE(restarted->adultMessages.GetAt(0).time, 2u);
    }
};

QTEST_APPLESS_MAIN(OutboxTest)
#include "OutboxTest.moc"
