#pragma once
// What the screens hand on to each other during a run, the program folder, the
// default mail servers and the id counter shared by all records. The counter
// and the servers persist in "configuration.vimlo".

#include "model/StoreFile.h"
#include <cstdint>

#include <string>

class CUser;
class CEmail;

class CSession
{
  public:
    CSession() = default;
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    // Hands out the next id and saves the configuration at once, so that an id
    // is never handed out twice even if the program stops right after.
    std::uint32_t NewId();
    // Takes `count` ids with one save; returns the first. The ids are reserved
    // on disk before anyone can use them.
    std::uint32_t ReserveIds(std::uint32_t count);
    // Takes `count` ids in memory only; returns the first. The caller saves.
    std::uint32_t TakeIds(std::uint32_t count);
    // Makes sure the next id is above `largestIdInUse` (saving if it moves), so
    // that a lost or damaged configuration never makes ids repeat.
    void KeepIdsAbove(std::uint32_t largestIdInUse);
    std::uint32_t GetNextId() const { return m_dwNextId; }

    void Load(OnDamage onDamage = OnDamage::SetAside);
    void Save() const;
    // The configuration file; "configuration.vimlo" in the working directory unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const { return m_strFileName; }

    // The program folder, as the file system names it (UTF-8, not Windows-1252),
    // ending with "/". The user list and the users' pictures are opened
    // through it. An installed copy keeps them in the user's data folder
    // instead (platform/ProgramFolders.h), and this is that folder.
    std::string GetFolder() const { return m_strFolder; }
    void SetFolder(std::string folder);
    // The folder of the files that ship with the program (Symbols, Languages,
    // Sounds, the task pictures), ending with "/"; the program folder unless set.
    std::string GetShippedFolder() const
    {
        return m_strShippedFolder.empty() ? m_strFolder : m_strShippedFolder;
    }
    void SetShippedFolder(std::string folder);
    std::string GetSmtpServer() const { return m_strSmtpServer; }
    void SetSmtpServer(std::string server) { m_strSmtpServer = std::move(server); }
    std::string GetPop3Server() const { return m_strPop3Server; }
    void SetPop3Server(std::string server) { m_strPop3Server = std::move(server); }
    CUser* GetCurrentUser() const { return m_pUser; }
    void SetCurrentUser(CUser* user) { m_pUser = user; }
    CUser* GetRecipient() const { return m_pRecipient; }
    void SetRecipient(CUser* user) { m_pRecipient = user; }
    CEmail* GetCurrentEmail() const { return m_pEmail; }
    void SetCurrentEmail(CEmail* email) { m_pEmail = email; }
    int GetCategory() const { return m_nCategory; }
    void SetCategory(int category) { m_nCategory = category; }
    std::string GetMessageText() const { return m_strMessage; }
    void SetMessageText(std::string text) { m_strMessage = std::move(text); }

  private:
    std::uint32_t m_dwNextId = 0; // the last id handed out
    int m_nCategory = 0;
    CUser* m_pUser = nullptr;
    CUser* m_pRecipient = nullptr;
    CEmail* m_pEmail = nullptr;
    std::string m_strSmtpServer;
    std::string m_strPop3Server;
    std::string m_strFolder;        // the file system's encoding, ends with "/"
    std::string m_strShippedFolder; // the same; empty: the program folder
    std::string m_strMessage;
    std::string m_strFileName = "configuration.vimlo";
};
