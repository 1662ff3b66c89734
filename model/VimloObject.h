#pragma once
// The base of every stored record: an id and a path, and the class registry that
// lets an archive create records by class name.

#include "model/Serializable.h"

#include <cstdint>
#include <string>
#include <string_view>

// The registered class of that name (exact, case-sensitive), or null: the
// lookup every store file's archive is given.
const CRuntimeClass* FindRuntimeClass(std::string_view className);

class CVimloObject : public CSerializable
{
  public:
    CVimloObject() = default;

    const CRuntimeClass& GetRuntimeClass() const override;
    // Stores or loads the id and the path; derived records call this first.
    void Serialize(CArchive& ar) override;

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
