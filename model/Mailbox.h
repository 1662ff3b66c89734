#pragma once
// Every received e-mail of all local users, in order of arrival, persisted in
// "emails.vimlo". E-mails are never removed. The MIME lines of mail written
// with MIME are kept beside it in "emails.vimlo.mime" (kMimeSuffix), one line
// "id TAB field TAB field..." per such e-mail, so the store file stays as it is.

#include "model/Email.h"

#include "model/StoreFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSession;

// The MIME side file at `path` for these e-mails, by id: Load fills in the
// lines of the e-mails it names (a missing or unreadable file leaves them
// empty); Save writes it when any e-mail has lines or the file is there.
void LoadMimeHeaderFile(const std::string& path, const std::vector<std::unique_ptr<CEmail>>& emails);
void SaveMimeHeaderFile(const std::string& path, const std::vector<std::unique_ptr<CEmail>>& emails);

class CMailbox
{
  public:
    static constexpr const char* kMimeSuffix = ".mime";

    explicit CMailbox(CSession& session) : m_session(session) {}
    CMailbox(const CMailbox&) = delete;
    CMailbox& operator=(const CMailbox&) = delete;

    // Appends the e-mails of the file; damage as for the user list. A side
    // file that is missing or cannot be read leaves the MIME lines empty.
    void Load(OnDamage onDamage = OnDamage::SetAside);
    // Writes the store file, then the side file when any e-mail has MIME
    // lines or the side file is there already.
    void Save() const;
    // The file; "emails.vimlo" in the working directory unless set.
    void SetFileName(std::string path) { m_strFileName = std::move(path); }
    std::string GetFileName() const { return m_strFileName; }

    // A load still to be done (the start screen shows no mail, so the program
    // reads the mailbox once the first screen is painted): `finish` does it,
    // on the window thread. Every use of the mailbox below calls it first,
    // once; a user on another thread must have FinishPendingLoad called on the
    // window thread before it starts.
    void SetPendingLoad(std::function<void()> finish) { m_pendingLoad = std::move(finish); }
    void FinishPendingLoad() const;

    // Gives the e-mail a new id and takes ownership; does not save.
    CEmail* Add(std::unique_ptr<CEmail> email);
    // As Add, with an id from a block the caller reserved with
    // CSession::ReserveIds: a fetch saves the id counter once, not per e-mail.
    CEmail* AddWithReservedId(std::unique_ptr<CEmail> email, std::uint32_t id);
    CEmail* FindById(std::uint32_t id) const;
    // Keeps the first `count` e-mails and drops the rest: takes back what a
    // fetch added when it could not be saved (the server keeps those messages).
    void Truncate(int count);
    int GetCount() const
    {
        FinishPendingLoad();
        return static_cast<int>(m_arrEmails.size());
    }
    CEmail* GetAt(int index) const
    {
        FinishPendingLoad();
        return m_arrEmails.at(static_cast<std::size_t>(index)).get();
    }
    std::uint32_t GetLargestId() const;

  private:
    CSession& m_session;
    std::string m_strFileName = "emails.vimlo";
    std::vector<std::unique_ptr<CEmail>> m_arrEmails;
    mutable std::function<void()> m_pendingLoad;
};
