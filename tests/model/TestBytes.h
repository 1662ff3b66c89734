#pragma once
// Byte helpers for store tests: hex fixtures and an in-memory source and sink.
// Saves that fail part-way are made with platform::FailSavesAt.

#include "model/Archive.h"
#include "model/VimloObject.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <stdexcept>
#include <string>

// "FF 2C 01" -> the three bytes.
inline std::string Hex(const char* text)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return bytes.toStdString();
}

inline QString ToHex(const std::string& bytes)
{
    return QString::fromLatin1(QByteArray::fromStdString(bytes).toHex(' ').toUpper());
}

class MemorySource : public CByteSource
{
  public:
    explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    std::size_t ReadSome(char* buffer, std::size_t capacity) override
    {
        // Hand out small pieces so that records read before all of the file
        // is in are exercised.
        const std::size_t n = std::min({capacity, m_bytes.size() - m_pos, std::size_t{7}});
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return n;
    }

  private:
    std::string m_bytes;
    std::size_t m_pos = 0;
};

class StringSink : public CByteSink
{
  public:
    void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
    std::string bytes;
};

// Writes a whole archive body and returns its bytes.
template <typename Fn> std::string Store(Fn&& body)
{
    StringSink sink;
    CArchive ar(sink, "test");
    body(ar);
    ar.Flush();
    return sink.bytes;
}

// Reads bytes with `body`, which must consume them.
template <typename Fn> void Load(const std::string& bytes, Fn&& body)
{
    MemorySource source(bytes);
    CArchive ar(source, "test.vimlo", &FindRuntimeClass);
    body(ar);
}
