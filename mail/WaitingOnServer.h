#pragma once
// What the last new-mail check found on the servers, by account, and the
// count a child's new-mail mark shows: her letters on this machine not yet
// read, and her friends' letters that wait on her server. Mail from anyone
// else waits for an adult and does not count for her, nor does mail from a
// sender an adult blocked for her. Kept on the window thread.

#include "mail/NewMailJob.h"

#include <map>
#include <string>
#include <vector>

struct CStores;
class CUser;

class CWaitingOnServer
{
  public:
    // A check's result for its job's accounts. An account whose server could
    // not be asked has nothing waiting as far as the marks go.
    void Take(const NewMailJob& job, const NewMailResult& result);
    // A fetch from this account takes what waited there.
    void Forget(const std::string& server, const std::string& login);
    bool IsEmpty() const { return m_senders.empty(); }

    // The number `child`'s mark shows.
    int Count(const CStores& stores, const CUser& child) const;

  private:
    std::map<std::string, std::vector<std::string>> m_senders; // by NewMailAccountKey
};
