#include "screens/send/LetterJob.h"

#include "mail/MailProviders.h"
#include "mail/MakeSendJob.h"
#include "mail/ParentCopyAddress.h"
#include "model/Stores.h"
#include "model/SymbolLine.h"
#include "platform/MessageBox.h"
#include "platform/gui/MailPicture.h"
#include "platform/gui/Text.h"
#include "platform/settings/PlainMailList.h"

#include <exception>

namespace
{

// The pictures of the line's words, read in the recipient's language; a word
// without a symbol or a picture is left off the page.
std::vector<SymbolPicture> LinePictures(const CStores& stores, const CUser* recipient,
                                        const std::string& line)
{
    std::vector<SymbolPicture> pictures;
    const int language =
        stores.languages.FindLanguage(recipient != nullptr ? recipient->GetLanguage() : std::string());
    for (const std::string& word : SymbolLineWords(line))
    {
        const CSymbol* symbol = stores.symbols.FindByName(stores.languages.WordToSymbol(language, word));
        if (symbol == nullptr)
            continue;
        std::string png = platform::SymbolPng(platform::FromFilePath(symbol->GetPath()));
        if (!png.empty())
            pictures.push_back({word, std::move(png)});
    }
    return pictures;
}

const CUser* UserWithAddress(const CStores& stores, const std::string& address)
{
    const std::int64_t id = stores.users.FindIdByEmail(address);
    return id < 0 ? nullptr : stores.users.FindById(static_cast<std::uint32_t>(id));
}

// What is shown when the outbox or the adult's list cannot be saved.
constexpr const char* kOutboxNotSaved =
    "Beklager, men brevene som venter p\xe5 \xe5 bli sendt, kunne ikke lagres:\n\n";
constexpr const char* kSentNotSaved = "Beklager, men brevene som er sendt, kunne ikke lagres:\n\n";
constexpr const char* kMessagesNotSaved = "Beklager, men meldingen til den voksne kunne ikke lagres:\n\n";

} // namespace

SendJob MakeLetterJob(const CStores& stores, const CUser* sender, const CUser* recipient,
                      const std::string& from, const std::string& to, const std::string& line)
{
    SendJob job;
    job.m_strFrom = from;
    if (sender != nullptr)
    {
        job.m_strServer = sender->GetSmtpServer();
        job.m_strLogin = sender->GetLogin();
        job.m_strPassword = sender->GetPassword();
    }
    if (job.m_strServer.empty())
        job.m_strServer = stores.session.GetSmtpServer();
    if (sender != nullptr)
        job.m_oauth = LoadOAuthAccount(job.m_strLogin, SignInServer(stores, *sender));
    job.m_strTo = to;
    // The parent's copy goes on the same delivery, for the letters that wait too.
    job.m_strBlindCopy = BlindCopyOf(stores, sender, to);
    job.m_strOutgoing = line;
    job.m_sentCopy = SentCopyAccountFor(stores, sender, job.m_strServer);
    job.m_bPlainOnly = platform::IsPlainMailRecipient(platform::PlainMailListPath(), job.m_strTo);
    if (!job.m_bPlainOnly)
    {
        job.m_strSenderName = sender != nullptr ? sender->GetName() : std::string();
        job.m_strRecipientLanguage = recipient != nullptr ? recipient->GetLanguage() : std::string();
        job.m_arrPictures = LinePictures(stores, recipient, job.m_strOutgoing);
    }
    return job;
}

SendJob MakeOutboxJob(const CStores& stores, const CEmail& letter)
{
    SendJob job = MakeLetterJob(stores, UserWithAddress(stores, letter.GetFrom()),
                                UserWithAddress(stores, letter.GetTo()), letter.GetFrom(), letter.GetTo(),
                                letter.GetBody());
    job.m_strUniqueText = OutboxUniqueText(letter);
    // An earlier try may have got as far as the copy in the sent folder.
    job.m_sentCopy.lookFirst = true;
    return job;
}

std::string SendFailureReport(const CStores& stores, const MailError& failure, const std::string& server)
{
    std::string text = MailFailureText(MailTask::Send, failure);
    const std::string advice =
        MailSetupAdvice(MailTask::Send, failure, server,
                        LoadMailProviders(stores.session.GetShippedFolder() + kMailProvidersFile).providers);
    if (!advice.empty())
        text += "\n\n" + advice;
    return text;
}

namespace
{

void SaveOutbox(const CStores& stores)
{
    try
    {
        stores.outbox.Save();
    }
    catch (const std::exception& error)
    {
        platform::ShowMessage(kOutboxNotSaved + std::string(error.what()));
    }
}

} // namespace

std::uint32_t KeepInOutbox(CStores& stores, const SendJob& job, std::uint32_t time)
{
    CEmail* letter =
        stores.outbox.Add(job.m_strFrom, job.m_strTo, job.m_strOutgoing, time, job.m_strUniqueText);
    letter->SetRead(true);
    SaveOutbox(stores);
    return letter->GetId();
}

void KeepSent(CStores& stores, std::uint32_t outboxId, std::uint32_t time)
{
    const CEmail* letter = stores.outbox.FindById(outboxId);
    if (letter == nullptr)
        return;
    stores.sent.Add(letter->GetFrom(), letter->GetTo(), letter->GetBody(), time, OutboxUniqueText(*letter));
    try
    {
        stores.sent.Save();
    }
    catch (const std::exception& error)
    {
        platform::ShowMessage(kSentNotSaved + std::string(error.what()));
    }
}

void TellSentCopyFailure(CStores& stores, std::uint32_t time, const MailError& failure, bool onceInARow)
{
    if (failure.kind == MailErrorKind::None || MailTroubleOf(failure) == MailTrouble::Stopped)
        return;
    std::string text = MailFailureText(MailTask::SentCopy, failure);
    const int count = stores.adultMessages.GetCount();
    if (onceInARow && count > 0 && stores.adultMessages.GetAt(count - 1).text == text)
        return;
    TellAdult(stores, time, std::move(text));
}

void TakeFromOutbox(CStores& stores, std::uint32_t id)
{
    stores.outbox.SetInFlight(id, false);
    if (stores.outbox.Take(id))
        SaveOutbox(stores);
}

void TellAdult(CStores& stores, std::uint32_t time, std::string text)
{
    stores.adultMessages.Add(time, std::move(text));
    try
    {
        stores.adultMessages.Save();
    }
    catch (const std::exception& error)
    {
        platform::ShowMessage(kMessagesNotSaved + std::string(error.what()));
    }
}
