#pragma once
// The new-mail check: logs in to each account of the job in turn, reads the
// senders' lines of the messages this machine has not stored (POP3: UIDL and
// TOP n 0; IMAP: INBOX examined read-only, UID SEARCH and the From lines
// peeked), logs out and hands the senders over (NewMailJob.h). It changes
// nothing on a server: no message is taken, marked or deleted. A server
// that cannot be reached is only left out of the result.

#include "mail/NewMailJob.h"

// The worker: every account of the job, then the result with
// NewMailChecked. Returns 0.
int NewMailCheckProc(NewMailJob job, std::shared_ptr<CNewMailChannel> channel);
