#pragma once
// The project's test mail servers as tests/mailserver/mailserver.sh describes
// them: "info" prints KEY=value lines, with USER=name:password once a mailbox;
// "reset" empties the mailboxes. Whether a server listens, the servers'
// authority, and the messages Postfix delivered.

#include "platform/net/TcpSocket.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <chrono>

#include <optional>

// Runs the script (VIMLO_MAILSERVER_SCRIPT) with the arguments; its standard
// output, or nothing when it fails (with a warning that says why).
inline std::optional<QString> RunMailServerScript(const QStringList& arguments)
{
    QProcess process;
    process.start(VIMLO_MAILSERVER_SCRIPT, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
    {
        qWarning() << "mailserver.sh" << arguments << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

struct MailServerInfo
{
    QMap<QString, QString> values;    // by key: SMTP_PORT, DOMAIN, MAILDIR_BASE...
    QMap<QString, QString> passwords; // by mailbox name

    QString Value(const QString& key) const { return values.value(key); }
    unsigned Port(const QString& key) const { return values.value(key).toUInt(); }
};

inline std::optional<MailServerInfo> ReadMailServerInfo()
{
    const std::optional<QString> output = RunMailServerScript({"info"});
    if (!output)
        return std::nullopt;
    MailServerInfo info;
    for (const QString& line : output->split('\n', Qt::SkipEmptyParts))
    {
        const QString key = line.section('=', 0, 0);
        const QString value = line.section('=', 1);
        if (key == "USER")
            info.passwords[value.section(':', 0, 0)] = value.section(':', 1);
        else
            info.values[key] = value;
    }
    return info;
}

// The message files of a Maildir (new and cur), waiting up to ten seconds for
// `count` of them: Postfix delivers a few milliseconds after its 250.
inline QStringList WaitForMaildirFiles(const QString& maildir, int count)
{
    QElapsedTimer timer;
    timer.start();
    QStringList files;
    do
    {
        files.clear();
        for (const char* folder : {"/cur", "/new"})
        {
            const QDir dir(maildir + folder);
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(name);
        }
        if (files.size() >= count)
            break;
        QTest::qWait(10);
    } while (timer.elapsed() < 10000);
    return files;
}

// Whether something answers on the loopback port.
inline bool IsListening(unsigned port)
{
    platform::TcpSocket probe(std::chrono::seconds(5));
    return probe.Connect("127.0.0.1", port);
}

// Makes the servers' throw-away authority (CA_FILE) the one TLS trusts; false
// when there is none. Before the first TLS connection: the trusted
// authorities are read once.
inline bool TrustTestAuthority(const MailServerInfo& info)
{
    const QString caFile = info.Value("CA_FILE");
    if (caFile.isEmpty() || !QFile::exists(caFile))
        return false;
    qputenv("SSL_CERT_FILE", caFile.toLocal8Bit());
    return true;
}

// The servers' info once a test can use them: the info reads, the servers'
// authority is trusted, and each of `portKeys` has a port that answers.
// Nothing when one of these fails, with `missing` saying which and how to
// mend it.
inline std::optional<MailServerInfo> ReadyMailServers(const QStringList& portKeys, QString& missing)
{
    const QString start = QStringLiteral("run tests/mailserver/mailserver.sh start");
    std::optional<MailServerInfo> info = ReadMailServerInfo();
    if (!info)
        missing = QStringLiteral("tests/mailserver/mailserver.sh info failed");
    else if (!TrustTestAuthority(*info))
        missing = "no test authority: " + start;
    else
    {
        for (const QString& key : portKeys)
        {
            if (info->Port(key) == 0)
                missing = QStringLiteral("no %1 in tests/mailserver/mailserver.sh info").arg(key);
            else if (!IsListening(info->Port(key)))
                missing = QStringLiteral("nothing on the %1 %2: %3").arg(key, info->Value(key), start);
            if (!missing.isEmpty())
                break;
        }
    }
    if (!missing.isEmpty())
        return std::nullopt;
    return info;
}
