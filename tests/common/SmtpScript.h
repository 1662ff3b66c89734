#pragma once
// The parts of a scripted SMTP peer's script (see tests/mail/ScriptedServer.h)
// for Anna's mail to Bjørn at vimlo.test, in the order CSMTP holds the
// conversation: greeting, EHLO or HELO, STARTTLS, envelope, data, QUIT.

#include <QString>
#include <QStringList>

// The greeting and the answer to HELO.
inline QStringList SmtpGreeting(const QString& banner = QStringLiteral("mail.vimlo.test ESMTP"))
{
    return {"S: 220 " + banner, "C: HELO *", "S: 250 mail.vimlo.test"};
}

// EHLO and a reply that offers the extensions, one line each.
inline QStringList SmtpEhlo(const QStringList& extensions)
{
    QStringList rows{"C: EHLO *"};
    const QStringList lines = QStringList{"mail.vimlo.test"} + extensions;
    for (int i = 0; i < lines.size(); ++i)
        rows << QStringLiteral("S: 250%1%2").arg(i + 1 < lines.size() ? "-" : " ", lines[i]);
    return rows;
}

// The greeting and EHLO answered with `extensions`: how a client written with
// a plain server text begins.
inline QStringList SmtpGreetingAndEhlo(const QStringList& extensions = {})
{
    return QStringList{"S: 220 mail.vimlo.test ESMTP"} + SmtpEhlo(extensions);
}

// STARTTLS, accepted.
inline QStringList SmtpStartTls()
{
    return {"C: STARTTLS", "S: 220 2.0.0 Ready to start TLS"};
}

// From Anna to Bjørn, both accepted, and DATA answered with `dataReply`.
inline QStringList
SmtpEnvelope(const QString& dataReply = QStringLiteral("354 End data with <CR><LF>.<CR><LF>"))
{
    return {"C: MAIL From: <anna@vimlo.test>",
            "S: 250 2.1.0 Ok",
            "C: RCPT TO: <bjorn@vimlo.test>",
            "S: 250 2.1.5 Ok",
            "C: DATA",
            "S: " + dataReply};
}

// The data of a message with the given body lines, up to the final dot.
inline QStringList SmtpData(const QStringList& bodyLines)
{
    QStringList rows{"C: Date: *",
                     "C: From: anna@vimlo.test",
                     "C: To: <bjorn@vimlo.test>",
                     "C: Subject: Vimlo mail",
                     "C: X-Mailer: CSMTP class for MFC",
                     "C: "};
    for (const QString& line : bodyLines)
        rows << "C: " + line;
    rows << "C: "
         << "C: .";
    return rows;
}

// QUIT, answered.
inline QStringList SmtpQuit()
{
    return {"C: QUIT", "S: 221 2.0.0 Bye"};
}

// The message queued, and QUIT answered.
inline QStringList SmtpQueuedAndQuit()
{
    return QStringList{"S: 250 2.0.0 Ok: queued"} + SmtpQuit();
}
