#pragma once
// The five stores of a run, one of each, created empty at start-up and alive
// until the program ends. Screens and mail threads reach them through this.

#include "model/LanguageList.h"
#include "model/Mailbox.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/UserList.h"

struct CStores
{
    CSession session; // first: the other stores take their ids from it
    CUserList users{session};
    CMailbox mailbox{session};
    CSymbolLibrary symbols{session};
    CLanguageList languages;

    CStores() = default;
    CStores(const CStores&) = delete;
    CStores& operator=(const CStores&) = delete;
};
