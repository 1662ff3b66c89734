#include "model/Friend.h"

#include "model/Archive.h"

CFriend::CFriend(std::uint32_t userId, std::string name) : m_strName(std::move(name))
{
    m_dwId = userId;
}

std::unique_ptr<CFriend> CFriend::FromObject(const CVimloObject& object)
{
    if (const auto* entry = dynamic_cast<const CFriend*>(&object))
        return std::make_unique<CFriend>(*entry);
    auto entry = std::make_unique<CFriend>(object.GetId(), std::string());
    entry->SetPath(object.GetPath());
    return entry;
}

void CFriend::Serialize(CArchive& ar)
{
    CVimloObject::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteString(m_strName);
    else
        m_strName = ar.ReadString();
}
