// The letters a child sent, in a file beside the mailbox: their bytes, a
// letter kept once however often its send was tried, a restart, damage.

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

class SentMailTest : public QObject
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
    // Message-ID's text), read flag (set), To, From, time, body.
    void lettersAreWrittenInTheMailboxLayout()
    {
        auto stores = Stores();
        stores->sent.Add("a@b", "b@c", "VIMLO: bl\xe5", 0x6553F100, "u1");
        stores->sent.Save();
        QCOMPARE(ToHex(ReadAll(Path("emails.vimlo.sent")).toStdString()),
                 QString("01 00 00 00 01 00 00 00 02 75 31 01 00 00 00 03 62 40 63 03 61 40 62 00 F1 53 65 "
                         "0A 56 49 4D 4C 4F 3A 20 62 6C E5"));
        QVERIFY(!QFile::exists(Path("emails.vimlo")));

        auto restarted = Stores();
        restarted->sent.Load();
        QCOMPARE(restarted->sent.GetCount(), 1);
        const CEmail& read = *restarted->sent.GetAt(0);
        QCOMPARE(read.GetBody(), std::string("VIMLO: bl\xe5"));
        QCOMPARE(read.GetFrom(), std::string("a@b"));
        QCOMPARE(read.GetTo(), std::string("b@c"));
        QCOMPARE(read.GetTime(), 0x6553F100u);
        QVERIFY(read.IsRead());
    }

    // A send tried again (the outbox after a restart) keeps the letter once,
    // also across a restart; ids stay distinct and in order.
    void aLetterIsKeptOnce()
    {
        auto stores = Stores();
        const std::uint32_t first = stores->sent.Add("a@b", "b@c", "VIMLO: a ", 1, "u1")->GetId();
        stores->sent.Add("a@b", "b@c", "VIMLO: b ", 2, "u2");
        QCOMPARE(stores->sent.Add("a@b", "b@c", "VIMLO: a ", 3, "u1")->GetId(), first);
        QCOMPARE(stores->sent.GetCount(), 2);
        stores->sent.Save();

        auto restarted = Stores();
        restarted->sent.Load();
        QCOMPARE(restarted->sent.Add("a@b", "b@c", "VIMLO: b ", 4, "u2")->GetTime(), 2u);
        const CEmail* third = restarted->sent.Add("a@b", "b@c", "VIMLO: c ", 5, "u3");
        QCOMPARE(restarted->sent.GetCount(), 3);
        QVERIFY(third->GetId() > restarted->sent.GetAt(1)->GetId());
        QVERIFY(restarted->sent.GetAt(1)->GetId() > restarted->sent.GetAt(0)->GetId());
        QVERIFY(restarted->sent.Take(first));
        QVERIFY(!restarted->sent.FindByUniqueText("u1"));
    }

    void aMissingFileHoldsNoneAndIsNotMade()
    {
        auto stores = Stores();
        stores->sent.Load();
        QCOMPARE(stores->sent.GetCount(), 0);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    }

    // A damaged file keeps the letters before the damage and is set aside.
    void aDamagedFileKeepsWhatItCouldRead()
    {
        auto stores = Stores();
        stores->sent.Add("a@b", "b@c", "VIMLO: a ", 0, "a");
        stores->sent.Add("a@b", "b@c", "VIMLO: b ", 0, "b");
        stores->sent.Save();
        const QByteArray whole = ReadAll(Path("emails.vimlo.sent"));
        QFile file(Path("emails.vimlo.sent"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(whole.left(whole.size() - 3));
        file.close();

        auto restarted = Stores();
        QVERIFY_THROWS_EXCEPTION(CArchiveException, restarted->sent.Load());
        QCOMPARE(restarted->sent.GetCount(), 1);
        QCOMPARE(ReadAll(Path("emails.vimlo.sent.damaged")), whole.left(whole.size() - 3));
    }
};

QTEST_APPLESS_MAIN(SentMailTest)
#include "SentMailTest.moc"
