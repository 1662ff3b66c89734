#include "model/Archive.h"

#include "platform/Windows1252.h"

#include <cstring>

namespace
{

// A storing archive writes to its sink in pieces of this size.
constexpr std::size_t kBufferSize = 64 * 1024;
// A loading archive reads the source in pieces of this size, small enough to
// be parsed while they are in the cache.
constexpr std::size_t kReadPiece = 256 * 1024;

constexpr std::uint16_t kNullTag = 0x0000;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::uint16_t kMaxClassNameLength = 64;

template <typename T> T FromLittleEndian(const unsigned char* bytes)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
    return value;
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

} // namespace

CArchive::CArchive(CByteSource& source, std::string fileName, RuntimeClassLookup findClass)
    : m_source(&source), m_findClass(findClass), m_loaded(std::make_shared<LoadedBytes>()),
      m_size(static_cast<std::size_t>(source.Size())), m_fileName(std::move(fileName))
{
    m_loaded->bytes = std::make_unique_for_overwrite<char[]>(m_size);
    m_bytes = m_loaded->bytes.get();
}

CArchive::CArchive(CByteSink& sink, std::string fileName)
    : m_sink(&sink), m_buffer(kBufferSize), m_fileName(std::move(fileName))
{
}

CArchive::~CArchive() = default;

void CArchive::Fail(const std::string& what, std::uint64_t atByte) const
{
    throw CArchiveException(m_fileName + ": " + what + " at byte " + std::to_string(atByte));
}

// ---- storing ----

void CArchive::WriteBytes(const char* data, std::size_t count)
{
    if (count == 0)
        return; // an empty text may have no bytes at all to point to
    if (count >= m_buffer.size())
    {
        Flush();
        m_sink->Write(data, count);
        m_bufferStart += count;
        return;
    }
    if (m_bufferPos + count > m_buffer.size())
        Flush();
    std::memcpy(m_buffer.data() + m_bufferPos, data, count);
    m_bufferPos += count;
}

void CArchive::Flush()
{
    if (m_sink != nullptr && m_bufferPos > 0)
    {
        m_sink->Write(m_buffer.data(), m_bufferPos);
        m_bufferStart += m_bufferPos;
        m_bufferPos = 0;
    }
}

void CArchive::WriteByte(std::uint8_t value)
{
    WriteBytes(reinterpret_cast<const char*>(&value), 1);
}

void CArchive::WriteWord(std::uint16_t value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                    static_cast<unsigned char>(value >> 8)};
    WriteBytes(reinterpret_cast<const char*>(bytes), 2);
}

void CArchive::WriteDword(std::uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    WriteBytes(reinterpret_cast<const char*>(bytes), 4);
}

void CArchive::WriteString(std::string_view text)
{
    const std::size_t length = text.size();
    if (length > 0xFFFFFFFEu)
        throw CArchiveException(m_fileName + ": a text of " + std::to_string(length) +
                                " bytes is too long to store");
    if (length < 0xFF)
    {
        WriteByte(static_cast<std::uint8_t>(length));
    }
    else if (length < 0xFFFE)
    {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(length));
    }
    else
    {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<std::uint32_t>(length));
    }
    WriteBytes(text.data(), length);
}

void CArchive::WriteCount(std::uint32_t count)
{
    if (count < 0xFFFF)
    {
        WriteWord(static_cast<std::uint16_t>(count));
    }
    else
    {
        WriteWord(0xFFFF);
        WriteDword(count);
    }
}

void CArchive::WriteObject(const CSerializable* object)
{
    if (object == nullptr)
    {
        WriteWord(kNullTag);
        return;
    }
    // Every object we store is owned by exactly one collection, so it is never
    // written twice and needs no lookup; it still takes a number.
    const CRuntimeClass& runtimeClass = object->GetRuntimeClass();
    std::uint32_t classNumber = 0;
    for (const auto& [storedClass, number] : m_storedClasses)
    {
        if (storedClass == &runtimeClass)
            classNumber = number;
    }
    if (classNumber == 0)
    {
        WriteWord(kNewClassTag);
        WriteWord(runtimeClass.m_wSchema);
        WriteWord(static_cast<std::uint16_t>(runtimeClass.m_lpszClassName.size()));
        WriteBytes(runtimeClass.m_lpszClassName.data(), runtimeClass.m_lpszClassName.size());
        m_storedClasses.emplace_back(&runtimeClass, m_storeMapCount++);
    }
    else if (classNumber < kBigObjectTag)
    {
        WriteWord(static_cast<std::uint16_t>(kClassTag | classNumber));
    }
    else
    {
        WriteWord(kBigObjectTag);
        WriteDword(kBigClassTag | classNumber);
    }
    ++m_storeMapCount;
    const_cast<CSerializable*>(object)->Serialize(*this);
}

// ---- loading ----

bool CArchive::Fill(std::size_t count)
{
    // Refuse what the file cannot hold before reading any further.
    if (count > m_size - m_readPos)
        return false;
    while (m_readEnd - m_readPos < count)
    {
        const std::size_t n =
            m_source->ReadSome(m_bytes + m_readEnd, std::min(m_size - m_readEnd, kReadPiece));
        if (n == 0)
        {
            m_size = m_readEnd; // the file got shorter: what is missing is damage
            return false;
        }
        m_readEnd += n;
    }
    return true;
}

void CArchive::ReadBytes(char* destination, std::size_t count, const char* what, std::uint64_t start)
{
    if (!Fill(count))
        Fail(std::string(what) + " starting here runs past the end of the file", start);
    std::memcpy(destination, m_bytes + m_readPos, count);
    m_readPos += count;
}

std::uint8_t CArchive::ReadByte()
{
    unsigned char byte = 0;
    ReadBytes(reinterpret_cast<char*>(&byte), 1, "a byte", GetPosition());
    return byte;
}

std::uint16_t CArchive::ReadWord()
{
    unsigned char bytes[2];
    ReadBytes(reinterpret_cast<char*>(bytes), 2, "a 2-byte number", GetPosition());
    return FromLittleEndian<std::uint16_t>(bytes);
}

std::uint32_t CArchive::ReadDwordSlowly()
{
    unsigned char bytes[4];
    ReadBytes(reinterpret_cast<char*>(bytes), 4, "a 4-byte number", GetPosition());
    return FromLittleEndian<std::uint32_t>(bytes);
}

std::uint32_t CArchive::ReadCount()
{
    const std::uint16_t count = ReadWord();
    return count == 0xFFFF ? ReadDword() : count;
}

std::uint32_t CArchive::ReadStringLength(std::uint64_t start, bool& wide)
{
    unsigned char bytes[4];
    ReadBytes(reinterpret_cast<char*>(bytes), 1, "a string", start);
    if (bytes[0] < 0xFF)
        return bytes[0];
    ReadBytes(reinterpret_cast<char*>(bytes), 2, "a string", start);
    const auto word = FromLittleEndian<std::uint16_t>(bytes);
    if (word == 0xFFFE && !wide)
    {
        // FF FE FF: a second length follows, counting UTF-16 characters.
        wide = true;
        return ReadStringLength(start, wide);
    }
    if (word < 0xFFFF)
        return word;
    ReadBytes(reinterpret_cast<char*>(bytes), 4, "a string", start);
    return FromLittleEndian<std::uint32_t>(bytes);
}

std::string_view CArchive::ReadStringInPlaceSlowly()
{
    const std::uint64_t start = GetPosition();
    bool wide = false;
    const std::uint32_t length = ReadStringLength(start, wide);
    if (!wide)
    {
        if (!Fill(length))
            Fail("a string of " + std::to_string(length) +
                     " bytes starting here runs past the end of the file",
                 start);
        const std::string_view text(m_bytes + m_readPos, length);
        m_readPos += length;
        return text;
    }

    const std::uint64_t byteCount = std::uint64_t{length} * 2;
    if (byteCount > GetRemaining() || !Fill(static_cast<std::size_t>(byteCount)))
        Fail("a wide string of " + std::to_string(length) +
                 " characters starting here runs past the end of the file",
             start);
    const auto* raw = reinterpret_cast<const unsigned char*>(m_bytes + m_readPos);
    m_readPos += static_cast<std::size_t>(byteCount);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < byteCount; i += 2)
    {
        const auto unit = static_cast<char16_t>(raw[i] | raw[i + 1] << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < byteCount)
        {
            const auto low = static_cast<char16_t>(raw[i + 2] | raw[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF)
                i += 2; // a character outside the code page, whatever it is
            text += '?';
            continue;
        }
        text += platform::UnicodeToCp1252(unit);
    }
    return m_loaded->converted.emplace_back(std::move(text));
}

const CRuntimeClass* CArchive::ReadClassDescription(std::uint64_t start)
{
    const std::uint16_t schema = ReadWord();
    const std::uint16_t nameLength = ReadWord();
    if (nameLength >= kMaxClassNameLength)
        Fail("a class name of " + std::to_string(nameLength) +
                 " bytes (too long) in the object tag starting here",
             start);
    std::string name(nameLength, '\0');
    ReadBytes(name.data(), nameLength, "a class name", start);
    const CRuntimeClass* runtimeClass = m_findClass != nullptr ? m_findClass(name) : nullptr;
    if (runtimeClass == nullptr)
        Fail("an unknown class \"" + name + "\" in the object tag starting here", start);
    if (schema != runtimeClass->m_wSchema)
        Fail("class \"" + name + "\" with schema " + std::to_string(schema) + " (expected " +
                 std::to_string(runtimeClass->m_wSchema) + ") in the object tag starting here",
             start);
    return runtimeClass;
}

CSerializable* CArchive::ReadObject()
{
    const std::uint64_t start = GetPosition();
    const std::uint16_t tag = ReadWord();
    const CRuntimeClass* runtimeClass = nullptr;

    if (tag == kNewClassTag)
    {
        runtimeClass = ReadClassDescription(start);
        m_loadMap.push_back(MapEntry{runtimeClass, nullptr});
    }
    else
    {
        const std::uint32_t bigTag =
            tag == kBigObjectTag ? ReadDword()
                                 : (std::uint32_t{static_cast<std::uint16_t>(tag & kClassTag)} << 16) |
                                       (tag & ~kClassTag & 0xFFFF);
        const bool isClass = (bigTag & kBigClassTag) != 0;
        const std::uint32_t number = bigTag & ~kBigClassTag;
        if (!isClass && number == kNullTag)
            return nullptr;
        if (number == 0 || number >= m_loadMap.size())
            Fail("the object tag " + Hex(tag) + " refers to number " + std::to_string(number) +
                     ", which was not read yet,",
                 start);
        const MapEntry& entry = m_loadMap[number];
        if (isClass)
        {
            if (entry.runtimeClass == nullptr || entry.object != nullptr)
                Fail("the object tag " + Hex(tag) + " refers to number " + std::to_string(number) +
                         ", which is not a class,",
                     start);
            runtimeClass = entry.runtimeClass;
        }
        else
        {
            if (entry.object == nullptr)
                Fail("the object tag " + Hex(tag) + " refers to number " + std::to_string(number) +
                         ", which is not an object,",
                     start);
            return entry.object;
        }
    }

    // The program writes objects only one level deep (friend entries in a user).
    // A deeper nesting is damage, and following it without end would exhaust
    // the stack.
    if (m_objectDepth >= kMaxObjectDepth)
        Fail("an object inside another object (never written so) in the object tag starting here", start);
    m_created.push_back(runtimeClass->m_pfnCreateObject());
    CSerializable* object = m_created.back().get();
    m_loadMap.push_back(MapEntry{runtimeClass, object});
    ++m_objectDepth;
    try
    {
        object->Serialize(*this);
    }
    catch (...)
    {
        --m_objectDepth;
        throw;
    }
    --m_objectDepth;
    return object;
}
