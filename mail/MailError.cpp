#include "mail/MailError.h"

namespace
{

// The Norwegian message for each task; the client's text follows it.
struct FailureText
{
    MailTask task;
    const char* message;
};

const FailureText kFailureTexts[] = {
    {MailTask::Send, "Beklager, klarte ikke \xe5 sende eposten. Sjekk om du er koblet opp til Internett"},
    {MailTask::Fetch, "Beklager, klarte ikke \xe5 hente e-posten. Sjekk om du er koblet opp til Internett"},
    // Once connected, a failure to count the messages is told in the client's words alone.
    {MailTask::Count, ""},
    {MailTask::Delete,
     "Beklager, e-posten er hentet, men kunne ikke slettes fra serveren. Den kan komme en gang til."},
};

} // namespace

std::string MailFailureText(MailTask task, const MailError& error)
{
    std::string message;
    for (const FailureText& entry : kFailureTexts)
    {
        if (entry.task == task)
            message = entry.message;
    }
    if (message.empty())
        return error.text;
    return error.text.empty() ? message : message + "\n\n(" + error.text + ")";
}
