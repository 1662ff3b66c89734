#pragma once
// The receive worker's POP3 half (ReceiveThread.h): logs in to the reader's
// POP3 account, takes every waiting message and marks it for deletion, and
// hands what it took to the window thread, which files it in the mailbox
// and saves it. Only then does the worker let the server delete the
// messages (QUIT). When saving fails the deletions are taken back (RSET), so
// the messages stay on the server for the next fetch. A message that cannot
// be taken on its own stays on the server, and the adult is told who sent
// it. The unique ids of the messages stored are kept beside the mailbox
// until QUIT is confirmed (PendingDeletions.h). An account that keeps its
// mail on the server deletes nothing: those ids stay in the side file for as
// long as the messages stay on the server, so that no fetch stores them
// again.

#include "mail/ReceiveJob.h"

// The whole fetch from a POP3 server, from connecting to ReceiveFinished
// (ReceiveStarted is posted already).
void ReceiveByPop3(const ReceiveJob& job, CReceiveChannel& channel);
