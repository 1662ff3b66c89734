#pragma once
// Every symbol of the run, in the order the scan found them. Written to
// "symbols.vimlo" at every addition; the program never reads it back.

#include "model/EmojiTable.h"
#include "model/Symbol.h"

#include "model/StoreFile.h"

#include <functional>
#include <unordered_map>
#include <vector>

class CSession;

class CSymbolLibrary
{
  public:
    explicit CSymbolLibrary(CSession& session) : m_session(session) {}
    CSymbolLibrary(const CSymbolLibrary&) = delete;
    CSymbolLibrary& operator=(const CSymbolLibrary&) = delete;

    // Gives the symbol a new id, appends it and saves the library.
    CSymbol* Add(std::unique_ptr<CSymbol> symbol);
    // Adds many symbols with one configuration save and one library save; the
    // files end up exactly as adding them one by one leaves them. When a save
    // fails the symbols are added all the same and the save's error is thrown.
    void AddAll(std::vector<std::unique_ptr<CSymbol>> symbols);
    void Save() const;
    // Reads a symbols file (for support tools; the program never does).
    void Load(OnDamage onDamage = OnDamage::LeaveInPlace);
    // The file; "symbols.vimlo" in the working directory unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const { return m_strFileName; }

    // A load of the symbols still under way (the pictures are decoded while
    // the first screen shows): `finish` completes it, on the window thread.
    // The finders below call it first, once, so that no reader of the library
    // sees it before the load is done; a reader on another thread must have
    // FinishPendingLoad called on the window thread before it starts.
    void SetPendingLoad(std::function<void()> finish) { m_pendingLoad = std::move(finish); }
    void FinishPendingLoad() const;

    CSymbol* FindByName(const std::string& name) const;
    // The symbol that pictures an emoji (EmojiTable.h), or none.
    CSymbol* FindByEmoji(std::u32string_view emoji) const;
    // Which symbol pictures which emoji, read beside the pictures.
    void SetEmojiTable(CEmojiTable table) { m_emojiTable = std::move(table); }
    CSymbol* FindById(std::uint32_t id) const;
    int GetCount() const
    {
        FinishPendingLoad();
        return static_cast<int>(m_arrSymbols.size());
    }
    CSymbol* GetAt(int index) const
    {
        FinishPendingLoad();
        return m_arrSymbols.at(static_cast<std::size_t>(index)).get();
    }

  private:
    CSession& m_session;
    std::string m_strFileName = "symbols.vimlo";
    std::vector<std::unique_ptr<CSymbol>> m_arrSymbols;
    // The first symbol of each name, for decoding long messages quickly.
    std::unordered_map<std::string, CSymbol*> m_firstOfName;
    mutable std::function<void()> m_pendingLoad;
    CEmojiTable m_emojiTable;
};
