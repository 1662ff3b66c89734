#pragma once
// The send job for the letter in hand, made on the window thread from the
// stores, instead of the send screen filling it in field by field.

#include "mail/SendJob.h"

struct CStores;

// The sender's account (or the default server), name and address, the
// recipient's address and the symbol line. The screen adds what only it can
// make: the pictures of the picture mail, or that the line goes alone, and
// how connections are made.
SendJob MakeSendJob(const CStores& stores);
