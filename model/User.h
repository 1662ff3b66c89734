#pragma once
// A user profile: a child who mails from this machine, an adult who only
// receives, or a sender whose mail arrived from outside.

#include "model/Friend.h"

#include <vector>

class CUser : public CVimloObject
{
  public:
    // How the password is kept in the store file.
    enum class PasswordAtRest
    {
        Empty,
        Clear,
        Protected
    };

    CUser() = default;
    CUser(const CUser&) = delete;
    CUser& operator=(const CUser&) = delete;

    const CRuntimeClass& GetRuntimeClass() const override;
    // The base fields, the friend list, then the other fields in order. The
    // password is written only in its protected form.
    void Serialize(CArchive& ar) override;

    std::string GetName() const { return m_strName; }
    void SetName(std::string name) { m_strName = std::move(name); }
    std::string GetEmail() const { return m_strEmail; }
    void SetEmail(std::string email) { m_strEmail = std::move(email); }
    std::string GetLanguage() const { return m_strLanguage; }
    void SetLanguage(std::string language) { m_strLanguage = std::move(language); }
    void GetLocal(bool& local, std::uint32_t& reserved1) const;
    void SetLocal(bool local, std::uint32_t reserved1);
    bool IsLocal() const { return m_bLocal != 0; }
    void SetReserved2(std::uint32_t value) { m_dwReserved2 = value; }
    std::uint32_t GetReserved2() const { return m_dwReserved2; }
    std::string GetLogin() const { return m_strLogin; }
    void SetLogin(std::string login) { m_strLogin = std::move(login); }
    std::string GetPassword() const { return m_strPassword; }
    void SetPassword(std::string password);
    std::string GetSmtpServer() const { return m_strSmtpServer; }
    void SetSmtpServer(std::string server) { m_strSmtpServer = std::move(server); }
    std::string GetPop3Server() const { return m_strPop3Server; }
    void SetPop3Server(std::string server) { m_strPop3Server = std::move(server); }

    // True when the stored password was protected with another user's key (or
    // is damaged): it reads as empty and is written back unchanged until a new
    // password is set.
    bool IsPasswordUnreadable() const { return m_bPasswordUnreadable; }
    PasswordAtRest GetPasswordAtRest() const;

    void AddFriend(std::uint32_t userId, std::string name);
    void RemoveFriend(std::uint32_t userId);
    bool IsFriend(std::uint32_t userId) const;
    void ClearFriends() { m_arrFriends.clear(); }
    int GetFriendCount() const { return static_cast<int>(m_arrFriends.size()); }
    CFriend* GetFriendAt(int index) const { return m_arrFriends.at(static_cast<std::size_t>(index)).get(); }
    // Removes every entry that points to the user; returns how many went.
    int RemoveAllFriends(std::uint32_t userId);

  private:
    void StorePassword(CArchive& ar);
    void LoadPassword(CArchive& ar);

    std::string m_strName;
    std::string m_strEmail;
    std::string m_strLanguage;
    std::int32_t m_bLocal = 0;
    std::uint32_t m_dwReserved1 = 0;
    std::uint32_t m_dwReserved2 = 0;
    std::string m_strLogin;
    std::string m_strPassword; // in the clear in memory only
    std::string m_strSmtpServer;
    std::string m_strPop3Server;
    std::vector<std::unique_ptr<CFriend>> m_arrFriends;

    // The protected form last read or written, and whether it could be opened;
    // reused while the password is unchanged so that saving again writes the same bytes.
    std::string m_strProtectedPassword;
    std::string m_strProtectedFor;
    bool m_bPasswordUnreadable = false;
};
