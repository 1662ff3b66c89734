#pragma once
// The new-mail check's job, made on the window thread from the stores and
// the adult's settings: every account the children of this machine fetch
// from, once, as a fetch would log in to it (MakeReceiveJob.h: a child's own
// receiving server, else the default one), with what the side files say is
// stored from it.

#include "mail/NewMailJob.h"

#include <string>

struct CStores;
class CUser;

NewMailJob MakeNewMailJob(const CStores& stores, platform::SocketLimits limits);

// The receiving server a fetch for `child` logs in to.
std::string ReceivingServerOf(const CStores& stores, const CUser& child);
// How the check names an account: its server text and login, as written.
std::string NewMailAccountKey(const std::string& server, const std::string& login);
