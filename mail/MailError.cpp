#include "mail/MailError.h"

#include <optional>

using platform::NetError;

namespace
{

// The trouble of each failure: the first row that matches the kind, and the
// cause unless the row takes any.
struct TroubleRow
{
    MailErrorKind kind;
    std::optional<NetError> cause; // none: any cause
    MailTrouble trouble;
};

const TroubleRow kTroubles[] = {
    {MailErrorKind::None, std::nullopt, MailTrouble::None},
    {MailErrorKind::Connect, NetError::HostNotFound, MailTrouble::HostNotFound},
    {MailErrorKind::Connect, NetError::Refused, MailTrouble::ConnectionRefused},
    {MailErrorKind::Connect, NetError::Unreachable, MailTrouble::NoConnection},
    {MailErrorKind::Connect, NetError::TimedOut, MailTrouble::NoConnection},
    {MailErrorKind::Connect, NetError::SilentPeer, MailTrouble::Silent},
    {MailErrorKind::Connect, NetError::Closed, MailTrouble::Dropped},
    {MailErrorKind::Connect, NetError::Stopped, MailTrouble::Stopped},
    // Connected, and the greeting was a refusal.
    {MailErrorKind::Connect, std::nullopt, MailTrouble::GreetingRefused},
    {MailErrorKind::NoGreeting, NetError::Stopped, MailTrouble::Stopped},
    {MailErrorKind::NoGreeting, std::nullopt, MailTrouble::Silent},
    {MailErrorKind::Tls, NetError::NoStartTls, MailTrouble::NoStartTls},
    {MailErrorKind::Tls, NetError::CertificateUntrusted, MailTrouble::CertificateUntrusted},
    {MailErrorKind::Tls, NetError::CertificateOtherHost, MailTrouble::CertificateOtherHost},
    {MailErrorKind::Tls, NetError::SilentPeer, MailTrouble::SilentToTls},
    {MailErrorKind::Tls, NetError::Stopped, MailTrouble::Stopped},
    // A handshake that failed, or a hang-up in it: the server spoke something else.
    {MailErrorKind::Tls, std::nullopt, MailTrouble::NoTlsAnswer},
    {MailErrorKind::Login, std::nullopt, MailTrouble::Login},
    {MailErrorKind::TokenRefused, std::nullopt, MailTrouble::SignInAgain},
    {MailErrorKind::Recipient, std::nullopt, MailTrouble::Recipient},
    {MailErrorKind::TooLarge, std::nullopt, MailTrouble::TooLarge},
    {MailErrorKind::Socket, NetError::Stopped, MailTrouble::Stopped},
    {MailErrorKind::Socket, std::nullopt, MailTrouble::Dropped},
    {MailErrorKind::TooLong, std::nullopt, MailTrouble::OutOfStep},
    {MailErrorKind::Protocol, std::nullopt, MailTrouble::OutOfStep},
    {MailErrorKind::Refused, std::nullopt, MailTrouble::OutOfStep},
    {MailErrorKind::Input, std::nullopt, MailTrouble::OwnInput},
};

// The user's sentence for each trouble, after what could not be done. The
// Internet's is the sentence the program has always shown for a failure,
// byte for byte; the others are for failures where it would mislead: the
// connection works, and the fault is elsewhere.
constexpr const char* kCheckTheInternet = "Sjekk om du er koblet opp til Internett";
constexpr const char* kNotSecured = "Forbindelsen til serveren kunne ikke sikres.";

struct SentenceRow
{
    MailTrouble trouble;
    const char* sentence;
};

const SentenceRow kSentences[] = {
    {MailTrouble::Login, "Serveren godtok ikke brukernavnet eller passordet."},
    {MailTrouble::SignInAgain,
     "Tilbyderen godtar ikke lenger p\xe5loggingen. En voksen m\xe5 logge inn p\xe5 nytt."},
    {MailTrouble::NoTlsAnswer, kNotSecured},
    {MailTrouble::NoStartTls, kNotSecured},
    {MailTrouble::CertificateUntrusted, kNotSecured},
    {MailTrouble::CertificateOtherHost, kNotSecured},
    {MailTrouble::Recipient, "Serveren godtok ikke mottakerens adresse."},
};

// What could not be done, for each task.
struct TaskRow
{
    MailTask task;
    const char* opening;
};

const TaskRow kTasks[] = {
    {MailTask::Send, "Beklager, klarte ikke \xe5 sende eposten"},
    {MailTask::Fetch, "Beklager, klarte ikke \xe5 hente e-posten"},
    {MailTask::Count, "Beklager, klarte ikke \xe5 hente e-posten"},
    {MailTask::SentCopy, "Brevet er sendt, men Vimlo klarte ikke \xe5 legge en kopi av det i mappen for "
                         "sendt e-post p\xe5 serveren"},
};

// Once the mail is taken, a failure to delete it says so whatever it was.
constexpr const char* kNotDeleted =
    "Beklager, e-posten er hentet, men kunne ikke slettes fra serveren. Den kan komme en gang til.";

// The clients' English texts for a TLS start that failed.
struct TlsTextRow
{
    NetError cause;
    const char* text;
};

const TlsTextRow kTlsTexts[] = {
    {NetError::CertificateUntrusted, "Server certificate not trusted"},
    {NetError::CertificateOtherHost, "Server certificate is for another host"},
    {NetError::SilentPeer, "No answer to the TLS handshake"},
};

constexpr const char* kTlsFailed = "TLS handshake failed";

} // namespace

std::string TlsFailureText(NetError cause)
{
    for (const TlsTextRow& row : kTlsTexts)
    {
        if (row.cause == cause)
            return row.text;
    }
    return kTlsFailed;
}

MailTrouble MailTroubleOf(const MailError& error)
{
    for (const TroubleRow& row : kTroubles)
    {
        if (row.kind == error.kind && (!row.cause || *row.cause == error.cause))
            return row.trouble;
    }
    return MailTrouble::OutOfStep;
}

std::string MailTroubleSentence(const MailError& error)
{
    const MailTrouble trouble = MailTroubleOf(error);
    for (const SentenceRow& row : kSentences)
    {
        if (row.trouble == trouble)
            return row.sentence;
    }
    return kCheckTheInternet;
}

std::string MailFailureText(MailTask task, const MailError& error)
{
    std::string message;
    if (task == MailTask::Delete)
        message = kNotDeleted;
    for (const TaskRow& row : kTasks)
    {
        if (row.task == task)
            message = row.opening;
    }
    if (task != MailTask::Delete)
        message += ". " + MailTroubleSentence(error);
    return error.text.empty() ? message : message + "\n\n(" + error.text + ")";
}
