#pragma once
// The binary encoding of the store files: little-endian numbers, length-prefixed
// 8-bit strings, element counts and object tags with class descriptions. A
// loading archive reads its source into one block the size of the whole file,
// piece by piece as it parses (so that the bytes are still in the cache), and
// the bytes stay where they are: records may keep their texts there. A storing
// archive writes through a buffer.

#include "model/Serializable.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A damaged store file. The message names the file, says what is wrong and where.
class CArchiveException : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Where a loading archive takes its bytes from.
class CByteSource
{
  public:
    virtual ~CByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Up to `capacity` bytes; 0 at the end.
    virtual std::size_t ReadSome(char* buffer, std::size_t capacity) = 0;
};

// Where a storing archive puts its bytes.
class CByteSink
{
  public:
    virtual ~CByteSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

class CArchive
{
  public:
    // A loading archive; `fileName` is used in error messages, `findClass`
    // names the classes an object tag may create.
    CArchive(CByteSource& source, std::string fileName, RuntimeClassLookup findClass);
    // A storing archive.
    CArchive(CByteSink& sink, std::string fileName);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_loaded != nullptr; }
    bool IsStoring() const { return m_sink != nullptr; }
    const std::string& GetFileName() const { return m_fileName; }
    // Bytes read or written so far.
    std::uint64_t GetPosition() const { return IsLoading() ? m_readPos : m_bufferStart + m_bufferPos; }
    // Bytes left to read in the source.
    std::uint64_t GetRemaining() const { return m_size - m_readPos; }

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteDword(std::uint32_t value);
    void WriteInt(std::int32_t value) { WriteDword(static_cast<std::uint32_t>(value)); }
    void WriteString(std::string_view text);
    void WriteCount(std::uint32_t count);
    // Writes the object's tag (class description the first time its class is
    // met in this archive), then lets the object write its data. Null writes 0.
    void WriteObject(const CSerializable* object);
    // Writes what is buffered to the sink.
    void Flush();

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    // Numbers and short strings among the bytes read so far, most of a
    // record, are parsed here; the rest (and every error) out of line.
    std::uint32_t ReadDword()
    {
        if (m_readEnd - m_readPos < 4)
            return ReadDwordSlowly();
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_bytes + m_readPos);
        m_readPos += 4;
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadDword()); }
    std::string ReadString() { return std::string(ReadStringInPlace()); }
    // The next string where it lies in the bytes read, without a copy. It
    // stays valid as long as GetLoadedBytes() is kept; a wide string is
    // converted and kept with them.
    std::string_view ReadStringInPlace()
    {
        if (m_readPos < m_readEnd)
        {
            const auto length = static_cast<unsigned char>(m_bytes[m_readPos]);
            if (length < kLongStringMark && length < m_readEnd - m_readPos)
            {
                const std::string_view text(m_bytes + m_readPos + 1, length);
                m_readPos += 1 + std::size_t{length};
                return text;
            }
        }
        return ReadStringInPlaceSlowly();
    }
    // What keeps the texts read in place alive.
    std::shared_ptr<const void> GetLoadedBytes() const { return m_loaded; }
    std::uint32_t ReadCount();
    // Reads an object tag and the object it announces: a new object of a
    // registered class (read by its own Serialize), an earlier object of this
    // file, or null. The archive owns what it creates until ReleaseObject; the
    // pointer stays valid while the archive or the new owner lives.
    CSerializable* ReadObject();
    // Hands the object just read by ReadObject to the caller if it is a T and
    // nobody owns it yet; otherwise null.
    template <typename T> std::unique_ptr<T> ReleaseObject(CSerializable* object)
    {
        if (m_created.empty() || m_created.back().get() != object || dynamic_cast<T*>(object) == nullptr)
            return nullptr;
        std::unique_ptr<T> released(static_cast<T*>(m_created.back().release()));
        m_created.pop_back();
        return released;
    }

    // Messages about a record that loaded but needs the user's attention.
    void AddWarning(std::string text) { m_warnings.push_back(std::move(text)); }
    const std::vector<std::string>& GetWarnings() const { return m_warnings; }

    [[noreturn]] void Fail(const std::string& what, std::uint64_t atByte) const;

  private:
    // A length byte of 0xFF: a longer length (or a wide string) follows.
    static constexpr unsigned char kLongStringMark = 0xFF;
    // Reads from the source until `count` bytes from the read position are
    // in memory; false when the source does not have them.
    bool Fill(std::size_t count);
    std::uint32_t ReadDwordSlowly();
    std::string_view ReadStringInPlaceSlowly();
    void ReadBytes(char* destination, std::size_t count, const char* what, std::uint64_t start);
    void WriteBytes(const char* data, std::size_t count);
    std::uint32_t ReadStringLength(std::uint64_t start, bool& wide);
    const CRuntimeClass* ReadClassDescription(std::uint64_t start);

    // The numbering of classes and objects met in this file, from 1.
    struct MapEntry
    {
        const CRuntimeClass* runtimeClass = nullptr;
        CSerializable* object = nullptr;
    };

    // A loading archive's whole source, and the wide strings read from it,
    // converted: the records that keep texts in place share it.
    struct LoadedBytes
    {
        std::unique_ptr<char[]> bytes;
        std::deque<std::string> converted;
    };

    CByteSource* m_source = nullptr;
    RuntimeClassLookup m_findClass = nullptr;
    std::shared_ptr<LoadedBytes> m_loaded;
    char* m_bytes = nullptr;   // m_loaded->bytes, m_size of them
    std::size_t m_size = 0;    // the source's size (less if it ended sooner)
    std::size_t m_readEnd = 0; // bytes read from the source so far
    std::size_t m_readPos = 0; // next byte to parse

    CByteSink* m_sink = nullptr;
    std::vector<char> m_buffer;
    std::size_t m_bufferPos = 0;     // next byte to write
    std::uint64_t m_bufferStart = 0; // file position of m_buffer[0]

    std::string m_fileName;

    std::vector<MapEntry> m_loadMap{MapEntry{}};                                 // entry 0 stands for null
    std::vector<std::unique_ptr<CSerializable>> m_created;                       // read and not released
    std::vector<std::pair<const CRuntimeClass*, std::uint32_t>> m_storedClasses; // class and its number
    std::uint32_t m_storeMapCount = 1;
    std::vector<std::string> m_warnings;
    // Objects being read inside ReadObject; records read by the stores are not counted.
    static constexpr int kMaxObjectDepth = 1;
    int m_objectDepth = 0;
};
