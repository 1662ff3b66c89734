#include "model/SymbolLibrary.h"

#include "model/Session.h"
#include "model/StoreFile.h"

#include <exception>

CSymbol* CSymbolLibrary::Add(std::unique_ptr<CSymbol> symbol)
{
    FinishPendingLoad();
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
    // The ids are taken before any symbol carries one, and on disk before the
    // library is. When a file cannot be written (a full disk) the symbols are
    // added all the same and the first error is passed on afterwards: symbol
    // ids are never read back, and the counter in memory has moved past them.
    std::uint32_t id = m_session.TakeIds(static_cast<std::uint32_t>(symbols.size()));
    m_arrSymbols.reserve(m_arrSymbols.size() + symbols.size());
    for (auto& symbol : symbols)
    {
        symbol->SetId(id++);
        m_firstOfName.emplace(symbol->GetName(), symbol.get());
        m_arrSymbols.push_back(std::move(symbol));
    }
    // Both files are tried; the first error is the one passed on.
    std::exception_ptr failure;
    const auto attempt = [&failure](const auto& save)
    {
        try
        {
            save();
        }
        catch (const std::exception&)
        {
            if (!failure)
                failure = std::current_exception();
        }
    };
    attempt([this] { m_session.Save(); });
    attempt([this] { Save(); });
    if (failure)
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

void CSymbolLibrary::FinishPendingLoad() const
{
    if (!m_pendingLoad)
        return;
    // Taken out first: the load adds to this library.
    const std::function<void()> finish = std::move(m_pendingLoad);
    m_pendingLoad = nullptr;
    finish();
}

CSymbol* CSymbolLibrary::FindByName(const std::string& name) const
{
    FinishPendingLoad();
    const auto found = m_firstOfName.find(name);
    return found != m_firstOfName.end() ? found->second : nullptr;
}

CSymbol* CSymbolLibrary::FindById(std::uint32_t id) const
{
    FinishPendingLoad();
    for (const auto& symbol : m_arrSymbols)
    {
        if (symbol->GetId() == id)
            return symbol.get();
    }
    return nullptr;
}

CSymbol* CSymbolLibrary::FindByEmoji(std::u32string_view emoji) const
{
    const std::string name = m_emojiTable.SymbolOf(emoji);
    return name.empty() ? nullptr : FindByName(name);
}
