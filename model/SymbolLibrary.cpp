#include "model/SymbolLibrary.h"

#include "model/Session.h"
#include "model/StoreFile.h"

#include <exception>

CSymbol* CSymbolLibrary::Add(std::unique_ptr<CSymbol> symbol)
{
    symbol->SetId(m_session.NewId());
    m_firstOfName.emplace(symbol->GetName(), symbol.get());
    m_arrSymbols.push_back(std::move(symbol));
    Save();
    return m_arrSymbols.back().get();
}

void CSymbolLibrary::AddAll(std::vector<std::unique_ptr<CSymbol>> symbols)
{
    if (symbols.empty())
        return;
    // The ids are on disk before any symbol carries one. When the configuration
    // cannot be written (a full disk) the ids are still taken for this run, so
    // the symbols are added all the same and the error is passed on afterwards:
    // symbol ids are never read back, and the counter in memory has moved past them.
    const auto count = static_cast<std::uint32_t>(symbols.size());
    const std::uint32_t last = m_session.GetNextId();
    std::exception_ptr failure;
    std::uint32_t id = 0;
    try
    {
        id = m_session.ReserveIds(count);
    }
    catch (const std::exception&)
    {
        if (m_session.GetNextId() != last + count)
            throw; // no ids were taken
        failure = std::current_exception();
        id = last + 1;
    }
    m_arrSymbols.reserve(m_arrSymbols.size() + symbols.size());
    for (auto& symbol : symbols)
    {
        symbol->SetId(id++);
        m_firstOfName.emplace(symbol->GetName(), symbol.get());
        m_arrSymbols.push_back(std::move(symbol));
    }
    if (!failure)
    {
        Save();
        return;
    }
    // The first error is the one told; the library's own save may fail for the same reason.
    try
    {
        Save();
    }
    catch (const std::exception&)
    {
    }
    std::rethrow_exception(failure);
}

void CSymbolLibrary::Save() const
{
    WriteStoreFile(m_strFileName, [this](CArchive& ar) { WriteRecords(ar, m_arrSymbols); });
}

void CSymbolLibrary::Load(OnDamage onDamage)
{
    // The symbols read before any damage are found by name too.
    struct IndexWhatWasRead
    {
        CSymbolLibrary& library;
        ~IndexWhatWasRead()
        {
            for (const auto& symbol : library.m_arrSymbols)
                library.m_firstOfName.emplace(symbol->GetName(), symbol.get());
        }
    } index{*this};
    LoadStoreFile(
        m_strFileName, [this](CArchive& ar) { ReadRecords<CSymbol>(ar, m_arrSymbols); }, onDamage);
}

CSymbol* CSymbolLibrary::FindByName(const std::string& name) const
{
    const auto found = m_firstOfName.find(name);
    return found != m_firstOfName.end() ? found->second : nullptr;
}

CSymbol* CSymbolLibrary::FindById(std::uint32_t id) const
{
    for (const auto& symbol : m_arrSymbols)
    {
        if (symbol->GetId() == id)
            return symbol.get();
    }
    return nullptr;
}
