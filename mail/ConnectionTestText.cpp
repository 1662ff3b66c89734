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

std::string Failure(MailTask task, const MailError& error, const std::string& serverText,
                    const std::vector<MailProvider>& providers)
{
    const std::string advice = MailSetupAdvice(task, error, serverText, providers);
    std::string line = kDoesNotWork + (advice.empty() ? MailTroubleSentence(error) : advice);
    if (!error.text.empty())
        line += " (" + error.text + ")";
    return line;
}

std::string ReceivingLine(const ConnectionTestJob& job, const ServerCheck& check,
                          const std::vector<MailProvider>& providers)
{
    const std::string label = IsImapServer(job.receiving) ? "Mottak (IMAP): " : "Mottak (POP3): ";
    if (!check.tried)
        return label +
               (job.receiving.empty() ? kNoServer : ServerTextError(job.receiving, MailProtocol::Pop3));
    if (check.error.kind != MailErrorKind::None)
        return label + Failure(MailTask::Fetch, check.error, job.receiving, providers);
    return label + (check.secure ? kWorksSecure : kWorksPlain);
}

std::string SendingLine(const ConnectionTestJob& job, const ServerCheck& check,
                        const std::vector<MailProvider>& providers)
{
    const std::string label = "Sending (SMTP): ";
    if (!check.tried)
        return label + (job.sending.empty() ? kNoServer : ServerTextError(job.sending, MailProtocol::Smtp));
    if (check.error.kind != MailErrorKind::None)
        return label + Failure(MailTask::Send, check.error, job.sending, providers);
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
           SendingLine(job, result.sending, providers);
}
