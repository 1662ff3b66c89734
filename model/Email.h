#pragma once
// A received e-mail. Its symbols are decoded from the body (MessageWords.h) in
// every run and never stored. The body is kept as it was received; mail
// written with MIME keeps its MIME lines beside it, in the mailbox's side file.

#include "model/VimloObject.h"

#include <vector>

class CSession;
class CLanguageList;
class CSymbolLibrary;

class CEmail : public CVimloObject
{
  public:
    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& ar) override;

    bool IsRead() const { return m_bRead != 0; }
    void SetRead(bool read) { m_bRead = read ? 1 : 0; }
    std::string GetTo() const { return m_strTo; }
    void SetTo(std::string to) { m_strTo = std::move(to); }
    std::string GetFrom() const { return m_strFrom; }
    void SetFrom(std::string from) { m_strFrom = std::move(from); }
    // Seconds since 1970-01-01 00:00:00 UTC.
    std::uint32_t GetTime() const { return m_time; }
    void SetTime(std::uint32_t time) { m_time = time; }
    std::string GetBody() const { return m_strBody; }
    void SetBody(std::string body) { m_strBody = std::move(body); }
    // The MIME lines of the message's header (MimeHeaderLines); empty for
    // mail written without MIME, which is read as it always was.
    std::string GetMimeHeaders() const { return m_strMimeHeaders; }
    void SetMimeHeaders(std::string headers) { m_strMimeHeaders = std::move(headers); }

    int GetSymbolCount() const { return static_cast<int>(m_arrSymbols.size()); }
    std::uint32_t GetSymbolAt(int index) const { return m_arrSymbols.at(static_cast<std::size_t>(index)); }
    void AddSymbol(std::uint32_t symbolId) { m_arrSymbols.push_back(symbolId); }
    // The most symbols an e-mail shows: ten canvases' worth. A huge line would
    // otherwise fill the message screen with pictures beyond what memory holds.
    static constexpr int kMaxSymbols = 120;
    // Appends the ids of the symbols that the message's words name, read
    // in the language of the session's current user, up to kMaxSymbols in
    // all. The body itself is kept whole.
    void DecodeSymbols(const CSession& session, const CLanguageList& languages,
                       const CSymbolLibrary& library);
    // The same in the language named, for a reader who is not the current user.
    void DecodeSymbolsIn(const std::string& language, const CLanguageList& languages,
                         const CSymbolLibrary& library);

  private:
    std::uint32_t m_bRead = 0;
    std::string m_strTo;
    std::string m_strFrom;
    std::uint32_t m_time = 0;
    std::string m_strBody;
    std::string m_strMimeHeaders; // not in the store file
    std::vector<std::uint32_t> m_arrSymbols;
};
