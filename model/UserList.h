#pragma once
// All user profiles, in file order, persisted in "userlist.vimlo" in the program folder.

#include "model/User.h"

#include "model/StoreFile.h"

#include <vector>

class CSession;

class CUserList
{
  public:
    explicit CUserList(CSession& session) : m_session(session) {}
    CUserList(const CUserList&) = delete;
    CUserList& operator=(const CUserList&) = delete;

    // Appends the users of the file. On damage the users read before it stay,
    // the file is set aside and CArchiveException says what and where.
    void Load(OnDamage onDamage = OnDamage::SetAside);
    void Save() const;
    // The file; the program folder's "userlist.vimlo" unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const;
    // Messages about users that loaded but need attention (an unreadable password).
    const std::vector<std::string>& GetLoadWarnings() const { return m_arrWarnings; }

    // Gives the user a new id and takes ownership; does not save.
    CUser* Add(std::unique_ptr<CUser> user);
    // Removes the user and every friend entry pointing to it, then saves.
    void Remove(std::uint32_t id);
    // The same for several users, with one save.
    void Remove(const std::vector<std::uint32_t>& ids);
    CUser* FindById(std::uint32_t id) const;
    // The id of the first user with this address but for letter case, or -1.
    std::int64_t FindIdByEmail(const std::string& email) const;
    int GetCount() const { return static_cast<int>(m_arrUsers.size()); }
    CUser* GetAt(int index) const { return m_arrUsers.at(static_cast<std::size_t>(index)).get(); }
    // The largest id of a user or friend entry, 0 when there is none.
    std::uint32_t GetLargestId() const;

  private:
    void RemoveUnsaved(std::uint32_t id);

    CSession& m_session;
    std::string m_strFileName;
    std::vector<std::unique_ptr<CUser>> m_arrUsers;
    std::vector<std::string> m_arrWarnings;
};
