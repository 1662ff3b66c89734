#pragma once
// What an archive knows of the records it reads and writes: each names its
// class and writes and reads itself. The archive is handed the lookup from
// class names to classes, so that it needs to know no record of its own.

#include <cstdint>
#include <memory>
#include <string_view>

class CArchive;
class CSerializable;

struct CRuntimeClass
{
    std::string_view m_lpszClassName;
    std::uint16_t m_wSchema;
    std::unique_ptr<CSerializable> (*m_pfnCreateObject)();
};

// The registered class of a name (exact, case-sensitive), or null.
using RuntimeClassLookup = const CRuntimeClass* (*)(std::string_view className);

class CSerializable
{
  public:
    virtual ~CSerializable() = default;

    virtual const CRuntimeClass& GetRuntimeClass() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
};
