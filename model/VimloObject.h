#pragma once
// The base of every stored record: an id and a path, and the class registry that
// lets an archive create records by class name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CArchive;
class CVimloObject;

struct CRuntimeClass
{
    std::string_view m_lpszClassName;
    std::uint16_t m_wSchema;
    std::unique_ptr<CVimloObject> (*m_pfnCreateObject)();
};

// The registered class of that name (exact, case-sensitive), or null.
const CRuntimeClass* FindRuntimeClass(std::string_view className);

class CVimloObject
{
  public:
    CVimloObject() = default;
    virtual ~CVimloObject() = default;

    virtual const CRuntimeClass& GetRuntimeClass() const;
    // Stores or loads the id and the path; derived records call this first.
    virtual void Serialize(CArchive& ar);

    std::uint32_t GetId() const { return m_dwId; }
    void SetId(std::uint32_t id) { m_dwId = id; }
    std::string GetPath() const { return m_strPath; }
    void SetPath(std::string path) { m_strPath = std::move(path); }

  protected:
    CVimloObject(const CVimloObject&) = default;
    CVimloObject& operator=(const CVimloObject&) = default;

    std::uint32_t m_dwId = 0;
    std::string m_strPath;
};
