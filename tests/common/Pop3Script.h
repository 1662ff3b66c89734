#pragma once
// The parts of a scripted POP3 peer's script (see tests/mail/ScriptedServer.h)
// in the order CPop3Client holds the conversation: greeting, CAPA, USER and
// PASS, STAT, UIDL, QUIT. A password of "***" matches whatever is sent.

#include <QString>
#include <QStringList>

// The greeting: "+OK" and the banner.
inline QStringList Pop3Greeting(const QString& banner = QStringLiteral("ready"))
{
    return {"S: +OK " + banner};
}

// CAPA refused, as by a server from before CAPA: the login stays plain.
inline QStringList Pop3CapaRefused()
{
    return {"C: CAPA", "S: -ERR Unknown command."};
}

// USER and PASS, both accepted.
inline QStringList Pop3Login(const QString& user, const QString& password = QStringLiteral("***"))
{
    return {"C: USER " + user, "S: +OK", "C: PASS " + password, "S: +OK Logged in."};
}

// A server without CAPA that greets and takes `user`'s login.
inline QStringList Pop3PlainLogin(const QString& user, const QString& password = QStringLiteral("***"))
{
    return Pop3Greeting() + Pop3CapaRefused() + Pop3Login(user, password);
}

// STAT answered with `count` messages of `octets` in all.
inline QStringList Pop3Stat(int count, qint64 octets)
{
    return {"C: STAT", QStringLiteral("S: +OK %1 %2").arg(count).arg(octets)};
}

// UIDL answered with the unique ids of messages 1, 2...
inline QStringList Pop3Uidl(const QStringList& ids)
{
    QStringList rows{"C: UIDL", "S: +OK"};
    for (int i = 0; i < ids.size(); ++i)
        rows << QStringLiteral("S: %1 %2").arg(i + 1).arg(ids[i]);
    return rows << "S: .";
}

// UIDL refused: a server without unique ids.
inline QStringList Pop3NoUidl()
{
    return {"C: UIDL", "S: -ERR Unknown command"};
}

// QUIT, answered "+OK" and `text` when there is one.
inline QStringList Pop3Quit(const QString& text = {})
{
    return {"C: QUIT", text.isEmpty() ? QStringLiteral("S: +OK") : "S: +OK " + text};
}
