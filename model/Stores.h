#pragma once
// The five stores of a run, and the lists of letters kept beside the
// mailbox, one of each, created empty at start-up and alive until the program
// ends. Screens and mail threads reach them through this.

#include "model/AdultMessages.h"
#include "model/HeldMail.h"
#include "model/LanguageList.h"
#include "model/MailBin.h"
#include "model/Mailbox.h"
#include "model/Outbox.h"
#include "model/ParentCopies.h"
#include "model/SentMail.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/UserList.h"

struct CStores
{
    CSession session; // first: the other stores take their ids from it
    CUserList users{session};
    CMailbox mailbox{session};
    CHeldMail held{mailbox};               // mail that waits for an adult, beside the mailbox
    COutbox outbox{mailbox};               // letters that wait to be sent, beside the mailbox
    CParentCopies parentCopies{mailbox};   // copies for a parent that wait to be sent, beside it too
    CAdultMessages adultMessages{mailbox}; // what went wrong, for the adult
    CMailBin bin{mailbox};                 // letters a child threw away, beside the mailbox
    CSentMail sent{mailbox};               // letters the children sent, beside the mailbox
    CSymbolLibrary symbols{session};
    CLanguageList languages;

    CStores() = default;
    CStores(const CStores&) = delete;
    CStores& operator=(const CStores&) = delete;
};
