/*
 * Reads or writes a symbol, base class part first, then the category.
 */
#include "model/Symbol.h"

#include "model/Archive.h"

void CSymbol::Serialize(CArchive& ar)
{
    CVimloObject::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteInt(m_nCategory);
    else
        m_nCategory = ar.ReadInt();
}
