#pragma once
// A scripted peer (tests/mail/ScriptedServer.h) for a server text that asks
// for TLS. "Pretend" sockets play the conversation inside TLS in the clear and
// collect the hosts StartTls was asked for; the others do a real handshake, so
// a peer that answers in the clear makes it fail. Each case runs with the
// replies whole and cut into pieces of one byte.

#include "mail/ScriptedServer.h"

#include <QList>
#include <QStringList>
#include <QtTest>

#include <chrono>

// Sockets cut into pieces of `piece` bytes (0 = whole) that reach `port`
// whatever port the server text names: the port in the text only decides how
// the connection is secured.
inline platform::SocketFactory ScriptedTlsPeerSockets(bool pretend, int piece,
                                                      std::chrono::milliseconds timeLimit, unsigned port,
                                                      QStringList* tlsHosts)
{
    auto inner = pretend ? PretendTlsFactory(static_cast<std::size_t>(piece), timeLimit, tlsHosts)
                         : PieceSocketFactory(static_cast<std::size_t>(piece), timeLimit);
    return RedirectFactory(inner, port);
}

// Two rows a case, "NAME / whole" and "NAME / pieces of 1": `columns(row, case)`
// fills in the case's columns, and the piece size (0 or 1) comes last.
template <class Case, class Columns> void NewRowsWholeAndInPieces(const QList<Case>& cases, Columns columns)
{
    for (const Case& c : cases)
    {
        for (int piece : {0, 1})
        {
            const QByteArray name = QByteArray(c.name) + (piece == 0 ? " / whole" : " / pieces of 1");
            QTestData& row = QTest::newRow(name.constData());
            columns(row, c);
            row << piece;
        }
    }
}
