#include "mail/ConnectionTestText.h"

#include "mail/ImapReceive.h"
#include "mail/ServerText.h"

namespace
{

constexpr const char* kNoServer = "ingen server er oppgitt.";
constexpr const char* kWorksSecure = "virker, innlogget over TLS.";
constexpr const char* kWorksPlain = "virker, men uten TLS: passordet gikk ukryptert.";
constexpr const char* kLoginWithheld =
    "svarer, men tilbyr ikke TLS, s\xe5 passordet ble ikke sendt og innloggingen er ikke pr\xf8vd.";
constexpr const char* kNoLoginAsked = "virker; serveren ba ikke om innlogging.";
constexpr const char* kDoesNotWork = "virker ikke. ";
constexpr const char* kSameCause = "virker ikke, av samme grunn.";

// What the adult can do about a failure: the advice, or else what it means.
std::string Advice(MailTask task, const MailError& error, const std::string& serverText,
                   const std::vector<MailProvider>& providers)
{
    const std::string advice = MailSetupAdvice(task, error, serverText, providers);
    return advice.empty() ? MailTroubleSentence(error) : advice;
}

std::string InBrackets(const MailError& error)
{
    return error.text.empty() ? std::string() : " (" + error.text + ")";
}

std::string ReceivingLine(const ConnectionTestJob& job, const ServerCheck& check,
                          const std::vector<MailProvider>& providers)
{
    const std::string label = IsImapServer(job.receiving) ? "Mottak (IMAP): " : "Mottak (POP3): ";
    if (!check.tried)
        return label +
               (job.receiving.empty() ? kNoServer : ServerTextError(job.receiving, MailProtocol::Pop3));
    if (check.error.kind != MailErrorKind::None)
        return label + kDoesNotWork + Advice(MailTask::Fetch, check.error, job.receiving, providers) +
               InBrackets(check.error);
    return label + (check.secure ? kWorksSecure : kWorksPlain);
}

// `receiving` is the other server's check: the same advice is not said twice.
std::string SendingLine(const ConnectionTestJob& job, const ServerCheck& check, const ServerCheck& receiving,
                        const std::vector<MailProvider>& providers)
{
    const std::string label = "Sending (SMTP): ";
    if (!check.tried)
        return label + (job.sending.empty() ? kNoServer : ServerTextError(job.sending, MailProtocol::Smtp));
    if (check.error.kind != MailErrorKind::None)
    {
        const std::string advice = Advice(MailTask::Send, check.error, job.sending, providers);
        const bool same = receiving.tried && receiving.error.kind != MailErrorKind::None &&
                          Advice(MailTask::Fetch, receiving.error, job.receiving, providers) == advice;
        return label + (same ? std::string(kSameCause) : kDoesNotWork + advice) + InBrackets(check.error);
    }
    if (check.loginWithheld)
        return label + kLoginWithheld;
    if (!check.loggedIn)
        return label + kNoLoginAsked;
    return label + kWorksSecure;
}

} // namespace

std::string ConnectionTestText(const ConnectionTestJob& job, const ConnectionTestResult& result,
                               const std::vector<MailProvider>& providers)
{
    return ReceivingLine(job, result.receiving, providers) + "\n" +
           SendingLine(job, result.sending, result.receiving, providers);
}
