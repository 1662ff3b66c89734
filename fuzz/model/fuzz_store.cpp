// Feeds arbitrary bytes to the store readers. The first byte picks the kind of
// file. A file that loads whole must save, load and save again to the same bytes.

#include "model/Archive.h"
#include "model/Email.h"
#include "model/StoreFile.h"
#include "model/Symbol.h"
#include "model/User.h"
#include "model/VimloObject.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

class Source : public CByteSource
{
  public:
    Source(const char* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint64_t Size() const override { return m_size; }
    std::size_t ReadSome(char* buffer, std::size_t capacity) override
    {
        const std::size_t n = std::min(capacity, m_size - m_pos);
        std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return n;
    }

  private:
    const char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

class Sink : public CByteSink
{
  public:
    void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
    std::string bytes;
};

template <typename Record>
bool Load(const char* data, std::size_t size, std::vector<std::unique_ptr<Record>>& records)
{
    Source source(data, size);
    CArchive ar(source, "fuzz", &FindRuntimeClass);
    try
    {
        ReadRecords<Record>(ar, records);
        return true;
    }
    catch (const CArchiveException&)
    {
        return false;
    }
}

template <typename Record> std::string Save(const std::vector<std::unique_ptr<Record>>& records)
{
    Sink sink;
    CArchive ar(sink, "fuzz");
    WriteRecords(ar, records);
    ar.Flush();
    return sink.bytes;
}

template <typename Record> void RoundTrip(const char* data, std::size_t size)
{
    std::vector<std::unique_ptr<Record>> records;
    if (!Load(data, size, records))
        return;
    const std::string first = Save(records);
    std::vector<std::unique_ptr<Record>> again;
    if (!Load(first.data(), first.size(), again) || Save(again) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Passwords are sealed with a key of the fuzzer's own.
    static char config[] = "/tmp/vimlo-fuzz-XXXXXX";
    if (mkdtemp(config) != nullptr)
        setenv("XDG_CONFIG_HOME", config, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto* data = reinterpret_cast<const char*>(bytes + 1);
    switch (bytes[0] % 3)
    {
    case 0:
        RoundTrip<CUser>(data, size - 1);
        break;
    case 1:
        RoundTrip<CEmail>(data, size - 1);
        break;
    default:
        RoundTrip<CSymbol>(data, size - 1);
        break;
    }
    return 0;
}
