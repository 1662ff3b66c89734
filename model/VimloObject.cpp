#include "model/VimloObject.h"

#include "model/Archive.h"
#include "model/Email.h"
#include "model/Friend.h"
#include "model/Symbol.h"
#include "model/User.h"

#include <array>

namespace
{

template <typename T> std::unique_ptr<CSerializable> Create()
{
    return std::make_unique<T>();
}

// The classes a store file may name. Only "CFriend" is ever written; the others
// are known so that a file naming them still loads.
const std::array<CRuntimeClass, 5> kRegistry = {{
    {"CEmail", 1, &Create<CEmail>},
    {"CVimloObject", 1, &Create<CVimloObject>},
    {"CSymbol", 1, &Create<CSymbol>},
    {"CUser", 1, &Create<CUser>},
    {"CFriend", 1, &Create<CFriend>},
}};

} // namespace

const CRuntimeClass* FindRuntimeClass(std::string_view className)
{
    for (const CRuntimeClass& entry : kRegistry)
    {
        if (entry.m_lpszClassName == className)
            return &entry;
    }
    return nullptr;
}

const CRuntimeClass& CVimloObject::GetRuntimeClass() const
{
    return *FindRuntimeClass("CVimloObject");
}

const CRuntimeClass& CEmail::GetRuntimeClass() const
{
    return *FindRuntimeClass("CEmail");
}

const CRuntimeClass& CSymbol::GetRuntimeClass() const
{
    return *FindRuntimeClass("CSymbol");
}

const CRuntimeClass& CUser::GetRuntimeClass() const
{
    return *FindRuntimeClass("CUser");
}

const CRuntimeClass& CFriend::GetRuntimeClass() const
{
    return *FindRuntimeClass("CFriend");
}

void CVimloObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteDword(m_dwId);
        ar.WriteString(m_strPath);
    }
    else
    {
        m_dwId = ar.ReadDword();
        m_strPath = ar.ReadString();
    }
}
