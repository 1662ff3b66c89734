#pragma once
// The window thread's work on a fetch's result: the side files read into the
// job before the worker starts, the fetched messages filed and saved, and the
// boxes to show at the end.

#include "mail/ReceiveJob.h"

#include <string>
#include <vector>

struct CStores;

// On the window thread, before the worker starts: reads what the side files
// hold for the job's account into it. Messages a fetch was about to store
// count as stored when their e-mail is in the mailbox or the held mail, and
// are forgotten otherwise; a side file that held such rows is written again
// without them.
void ReadSideFiles(ReceiveJob& job, const CStores& stores);

// What applying a result came to.
struct AppliedMail
{
    bool saved = true;               // the mailbox and the held mail are on disk: QUIT may delete
    int held = 0;                    // messages put aside for an adult
    int blocked = 0;                 // messages dropped, their sender blocked for the reader
    std::vector<std::string> errors; // to show, in order
};

// On the window thread: files the fetched messages under the reader in the
// mailbox (new senders get profiles) or, as the job says, in the held mail;
// saves the held mail, the mailbox and then the user list, and keeps the
// remembered ids in the side file. Held mail or a mailbox that cannot be saved
// is cut back to what it held before, so the next fetch does not file the
// same messages twice. Before the held mail and the mailbox are saved, the
// side file names the e-mails the new messages become, so that a crash
// between any two of these saves neither stores a message twice nor loses one.
AppliedMail ApplyReceivedMail(CStores& stores, const ReceiveJob& job, const ReceivedMail& mail);

// The boxes to show once the fetch is over, in order: the server's failures
// (MailFailureText), the side file's and the saving errors, and one box about the messages left on the
// server.
std::vector<std::string> ReceiveBoxes(const ReceivedMail& mail, const AppliedMail& applied);
