#pragma once
// A received e-mail. Its symbols are decoded from the body (MessageWords.h) in
// every run and never stored. The body is kept as it was received; mail
// written with MIME keeps its MIME lines beside it, in the mailbox's side file.
//
// The three texts of the store file (to, from, body) lie in one block of bytes:
// the e-mails read from one file share that file's bytes, and setting a text
// gives the e-mail a block of its own. A mailbox thus loads with one
// allocation per e-mail and no copy of its texts.

#include "model/VimloObject.h"

#include <memory>
#include <string_view>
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
    std::string GetTo() const { return std::string(m_strTo); }
    void SetTo(std::string_view to) { SetTexts(to, m_strFrom, m_strBody); }
    std::string GetFrom() const { return std::string(m_strFrom); }
    void SetFrom(std::string_view from) { SetTexts(m_strTo, from, m_strBody); }
    // Seconds since 1970-01-01 00:00:00 UTC.
    std::uint32_t GetTime() const { return m_time; }
    void SetTime(std::uint32_t time) { m_time = time; }
    std::string GetBody() const { return std::string(m_strBody); }
    void SetBody(std::string_view body) { SetTexts(m_strTo, m_strFrom, body); }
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
    // Copies the three texts into a new block of the e-mail's own; they may
    // lie in the old one.
    void SetTexts(std::string_view to, std::string_view from, std::string_view body);

    std::uint32_t m_bRead = 0;
    std::uint32_t m_time = 0;
    std::shared_ptr<const void> m_texts; // the block the three views lie in
    std::string_view m_strTo;
    std::string_view m_strFrom;
    std::string_view m_strBody;
    std::string m_strMimeHeaders; // not in the store file
    std::vector<std::uint32_t> m_arrSymbols;
};
