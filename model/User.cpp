#include "model/User.h"

#include "model/Archive.h"
#include "platform/Secrets.h"

#include <algorithm>

void CUser::GetLocal(bool& local, std::uint32_t& reserved1) const
{
    local = m_bLocal != 0;
    reserved1 = m_dwReserved1;
}

void CUser::SetLocal(bool local, std::uint32_t reserved1)
{
    m_bLocal = local ? 1 : 0;
    m_dwReserved1 = reserved1;
}

void CUser::SetPassword(std::string password)
{
    m_strPassword = std::move(password);
    m_bPasswordUnreadable = false;
}

CUser::PasswordAtRest CUser::GetPasswordAtRest() const
{
    if (m_bPasswordUnreadable)
        return PasswordAtRest::Protected;
    if (m_strPassword.empty())
        return PasswordAtRest::Empty;
    const bool protectedFormCurrent = !m_strProtectedPassword.empty() && m_strProtectedFor == m_strPassword;
    return protectedFormCurrent ? PasswordAtRest::Protected : PasswordAtRest::Clear;
}

void CUser::AddFriend(std::uint32_t userId, std::string name)
{
    if (m_arrFriends.size() == m_arrFriends.capacity())
        m_arrFriends.reserve(m_arrFriends.size() + 5);
    m_arrFriends.push_back(std::make_unique<CFriend>(userId, std::move(name)));
}

void CUser::RemoveFriend(std::uint32_t userId)
{
    const auto it = std::find_if(m_arrFriends.begin(), m_arrFriends.end(),
                                 [userId](const auto& entry) { return entry->GetId() == userId; });
    if (it != m_arrFriends.end())
        m_arrFriends.erase(it);
}

bool CUser::IsFriend(std::uint32_t userId) const
{
    return std::any_of(m_arrFriends.begin(), m_arrFriends.end(),
                       [userId](const auto& entry) { return entry->GetId() == userId; });
}

int CUser::RemoveAllFriends(std::uint32_t userId)
{
    return static_cast<int>(
        std::erase_if(m_arrFriends, [userId](const auto& entry) { return entry->GetId() == userId; }));
}

void CUser::Serialize(CArchive& ar)
{
    CVimloObject::Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_arrFriends.size()));
        for (const auto& entry : m_arrFriends)
            ar.WriteObject(entry.get());
        ar.WriteString(m_strName);
        ar.WriteString(m_strEmail);
        ar.WriteString(m_strLanguage);
        ar.WriteInt(m_bLocal);
        ar.WriteDword(m_dwReserved1);
        ar.WriteDword(m_dwReserved2);
        ar.WriteString(m_strLogin);
        StorePassword(ar);
        ar.WriteString(m_strSmtpServer);
        ar.WriteString(m_strPop3Server);
        return;
    }

    const std::uint32_t count = ar.ReadCount();
    m_arrFriends.clear();
    // Each entry takes at least two bytes: never reserve more than the file can hold.
    m_arrFriends.reserve(std::min<std::uint64_t>(count, ar.GetRemaining() / 2));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // A null entry points to nobody; it is dropped rather than kept as a hole.
        // Another record in a friend list (or a second mention of one) becomes
        // a friend entry with its id.
        CSerializable* object = ar.ReadObject();
        if (object == nullptr)
            continue;
        if (auto entry = ar.ReleaseObject<CFriend>(object))
            m_arrFriends.push_back(std::move(entry));
        else if (const auto* record = dynamic_cast<const CVimloObject*>(object))
            m_arrFriends.push_back(CFriend::FromObject(*record));
    }
    m_strName = ar.ReadString();
    m_strEmail = ar.ReadString();
    m_strLanguage = ar.ReadString();
    m_bLocal = ar.ReadInt();
    m_dwReserved1 = ar.ReadDword();
    m_dwReserved2 = ar.ReadDword();
    m_strLogin = ar.ReadString();
    LoadPassword(ar);
    m_strSmtpServer = ar.ReadString();
    m_strPop3Server = ar.ReadString();
}

void CUser::StorePassword(CArchive& ar)
{
    if (m_bPasswordUnreadable)
    {
        ar.WriteString(m_strProtectedPassword);
        return;
    }
    if (m_strPassword.empty())
    {
        ar.WriteString(std::string());
        return;
    }
    if (m_strProtectedPassword.empty() || m_strProtectedFor != m_strPassword)
    {
        try
        {
            m_strProtectedPassword = platform::SealSecret(m_strPassword);
        }
        catch (const platform::SecretError& error)
        {
            // Never fall back to writing the password in the clear.
            throw CArchiveException(ar.GetFileName() + ": the password of \"" + m_strName +
                                    "\" cannot be protected: " + error.what());
        }
        m_strProtectedFor = m_strPassword;
    }
    ar.WriteString(m_strProtectedPassword);
}

void CUser::LoadPassword(CArchive& ar)
{
    std::string stored = ar.ReadString();
    m_bPasswordUnreadable = false;
    m_strProtectedPassword.clear();
    m_strProtectedFor.clear();
    if (!platform::IsSealedSecret(stored))
    {
        m_strPassword = std::move(stored); // in the clear: protected at the next save
        return;
    }
    if (auto clear = platform::OpenSealedSecret(stored))
    {
        m_strPassword = *clear;
        m_strProtectedFor = std::move(*clear);
    }
    else
    {
        m_strPassword.clear();
        m_bPasswordUnreadable = true;
        ar.AddWarning("Passordet til \"" + m_strName +
                      "\" kan ikke leses p\xE5 denne maskinen. Skriv inn passordet p\xE5 nytt.");
    }
    m_strProtectedPassword = std::move(stored);
}
