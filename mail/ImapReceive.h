#pragma once
// The receive worker's IMAP half (see ReceiveThread.h): the mail stays on the
// server. The worker fetches the messages this machine has not stored yet
// (ImapMemory.h) without marking them, hands them over with what the side
// file is to hold (the new messages among those still to be marked), and
// once the window thread has saved both and answered Quit it marks them
// \Seen, or moves them into the folder "Vimlo", notes in the side file that
// the server was told, and logs out. On Rset it logs out without a word about
// them; a broken connection at any step leaves nothing lost or stored twice,
// and the next fetch takes exactly the messages not stored and marks (or
// moves) those stored but left unmarked.

#include "mail/ReceiveThread.h"

#include <string>

// True when the receiving server text names an IMAP server.
bool IsImapServer(const std::string& serverText);

// The whole fetch from an IMAP server, from connecting to ReceiveFinished
// (ReceiveStarted is posted already).
void ReceiveByImap(const ReceiveJob& job, CReceiveChannel& channel);

// The folder fetched mail is moved into when the account asks for it.
inline constexpr const char* kVimloFolder = "Vimlo";
