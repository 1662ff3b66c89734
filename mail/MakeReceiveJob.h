#pragma once
// The receive job for the reader who is signed in, made on the window thread
// from the stores and the adult's settings, instead of each screen filling
// it in field by field.

#include "mail/ReceiveJob.h"

struct CStores;

// The reader's account (or the default server), friends and language, the
// adult's choices for the account (held mail, keep on the server, move into
// "Vimlo"), the mailbox's side files and the connection's time limits.
// The side files are read when the fetch starts (CReceiveWorker::Start).
ReceiveJob MakeReceiveJob(const CStores& stores, platform::SocketLimits limits);
