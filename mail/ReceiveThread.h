#pragma once
// The receive worker: fetches the reader's mail from a POP3 server
// (Pop3Receive.h) or an IMAP server (ImapReceive.h, ServerText.h) under one
// contract. It hands what it took to the window thread (ReceiveJob.h),
// which files and saves it (ApplyReceivedMail.h, ReceiveWorker.h); only then
// is the server told to delete or mark anything. The worker reads and
// writes no store and no side file, and never waits for a box: the window
// thread shows them from the result.

#include "mail/ApplyReceivedMail.h"
#include "mail/ReceiveJob.h"
#include "mail/ReceiveTexts.h"

#include <memory>

// The worker: logs in, takes every waiting message, marks them for deletion,
// delivers the result and ends the connection as it is answered. Returns 0.
int ReceiveThreadProc(ReceiveJob job, std::shared_ptr<CReceiveChannel> channel);
