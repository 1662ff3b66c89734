// Prefaulting a buffer is only a hint: whatever the buffer's size and where it
// starts, its bytes stay as they were and stay writable.

#include "platform/Memory.h"

#include <QtTest>

#include <string>

class MemoryTest : public QObject
{
    Q_OBJECT

  private slots:
    void keepsTheBytes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("offset"); // from the start of the allocation
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("small") << 100 << 3;
        QTest::newRow("large, unaligned") << (3 << 20) + 123 << 7;
        QTest::newRow("large, from the start") << (4 << 20) << 0;
    }

    void keepsTheBytes()
    {
        QFETCH(int, size);
        QFETCH(int, offset);
        std::string buffer(static_cast<std::size_t>(size + offset), '\0');
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<char>(i * 7 + 1);
        const std::string before = buffer;

        platform::PrefaultForWriting(buffer.data() + offset, static_cast<std::size_t>(size));
        QVERIFY(buffer == before);

        // Still ours to write, to the last byte.
        if (size > 0)
        {
            buffer[buffer.size() - 1] = 'x';
            buffer[static_cast<std::size_t>(offset)] = 'y';
            QCOMPARE(buffer.back(), 'x');
        }
    }
};

QTEST_GUILESS_MAIN(MemoryTest)
#include "MemoryTest.moc"
