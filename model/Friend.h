#pragma once
// One entry of a user's friend list: the id of the user it points to.

#include "model/VimloObject.h"

class CFriend : public CVimloObject
{
  public:
    CFriend() = default;
    CFriend(std::uint32_t userId, std::string name);

    // A friend entry made from any record read in a friend list: its id and path
    // (and its name, when it is a friend entry).
    static std::unique_ptr<CFriend> FromObject(const CVimloObject& object);

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& ar) override;

    std::string GetName() const { return m_strName; }
    void SetName(std::string name) { m_strName = std::move(name); }

  private:
    std::string m_strName; // stored, always empty as the program writes it
};
