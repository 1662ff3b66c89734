// Prefaulting a buffer is only a hint: whatever the buffer's size and where it
// starts, its bytes and the bytes around it stay as they were. A large buffer's
// whole pages become present; a small one, and every page the buffer shares
// with memory that is not its own, are left alone.

#include "platform/Memory.h"

#include <QtTest>

#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

std::size_t PageSize()
{
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Whether the system can make pages present for writing in one call; without
// it prefaulting must leave every page alone.
bool SystemPrefaults()
{
#ifdef MADV_POPULATE_WRITE
    const std::size_t page = PageSize();
    void* probe = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool works = ::madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    ::munmap(probe, page);
    return works;
#else
    return false;
#endif
}

// Fresh pages that nothing has touched yet, with an inaccessible page before
// and after them.
class UntouchedPages
{
  public:
    explicit UntouchedPages(std::size_t count) : m_count(count + 2)
    {
        void* region = ::mmap(nullptr, m_count * PageSize(), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (region == MAP_FAILED)
            return;
        m_region = static_cast<char*>(region);
        // One present page must not bring its neighbours with it.
#ifdef MADV_NOHUGEPAGE
        ::madvise(m_region, m_count * PageSize(), MADV_NOHUGEPAGE);
#endif
        ::mprotect(m_region, PageSize(), PROT_NONE);
        ::mprotect(m_region + (m_count - 1) * PageSize(), PageSize(), PROT_NONE);
    }
    ~UntouchedPages()
    {
        if (m_region)
            ::munmap(m_region, m_count * PageSize());
    }
    UntouchedPages(const UntouchedPages&) = delete;
    UntouchedPages& operator=(const UntouchedPages&) = delete;

    bool IsValid() const
    {
        return m_region != nullptr;
    }
    // The first usable page (after the guard).
    char* Start() const
    {
        return m_region + PageSize();
    }
    std::size_t Count() const
    {
        return m_count;
    }

    // Which pages are present, guards included: 'P' present, '.' not.
    QByteArray Presence() const
    {
        std::vector<unsigned char> present(m_count);
        if (::mincore(m_region, m_count * PageSize(), present.data()) != 0)
            return "mincore failed";
        QByteArray pages;
        for (unsigned char p : present)
            pages += (p & 1) ? 'P' : '.';
        return pages;
    }

  private:
    char* m_region = nullptr;
    std::size_t m_count;
};

} // namespace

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
        // Bytes before and after the buffer belong to someone else.
        constexpr std::size_t kAfter = 4099;
        std::string buffer(static_cast<std::size_t>(size + offset) + kAfter, '\0');
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<char>(i * 7 + 1);
        const std::string before = buffer;

        platform::PrefaultForWriting(buffer.data() + offset, static_cast<std::size_t>(size));
        QVERIFY(buffer == before);
    }

    void presentPages_data()
    {
        const int page = static_cast<int>(PageSize());
        QTest::addColumn<int>("pages");  // usable pages around the buffer
        QTest::addColumn<int>("offset"); // of the buffer in the first page
        QTest::addColumn<int>("size");
        // Which pages must be present afterwards when the system can prefault,
        // guards included; without it none may be.
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("small buffer: left alone") << 3 << 0 << 3 * page << QByteArray(".....");
        QTest::newRow("one byte: left alone") << 1 << 5 << 1 << QByteArray("...");
        const int large = (2 << 20) / page; // 2 MiB of pages
        QTest::newRow("large, whole pages")
            << large << 0 << large * page << "." + QByteArray(large, 'P') + ".";
        // The first and last page hold other bytes too: they are not the buffer's to touch.
        QTest::newRow("large, unaligned at both ends")
            << large + 1 << 123 << large * page - 100 << ".." + QByteArray(large - 1, 'P') + "..";
        QTest::newRow("large, unaligned start, ends on a page")
            << large << 7 << large * page - 7 << ".." + QByteArray(large - 1, 'P') + ".";
        QTest::newRow("large, aligned start, ends inside a page")
            << large << 0 << large * page - 1 << "." + QByteArray(large - 1, 'P') + "..";
    }

    void presentPages()
    {
        QFETCH(int, pages);
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(QByteArray, expected);

        UntouchedPages region(static_cast<std::size_t>(pages));
        QVERIFY(region.IsValid());
        QCOMPARE(region.Presence(), QByteArray(pages + 2, '.'));

        platform::PrefaultForWriting(region.Start() + offset, static_cast<std::size_t>(size));

        if (!SystemPrefaults())
            expected.fill('.');
        QCOMPARE(region.Presence(), expected);
    }
};

QTEST_GUILESS_MAIN(MemoryTest)
#include "MemoryTest.moc"
