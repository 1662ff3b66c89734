#pragma once
// The send job for the letter in hand, made on the window thread from the
// stores, instead of the send screen filling it in field by field.

#include "mail/SendJob.h"

class CUser;
struct CStores;

// The account whose folder for sent mail gets a copy of what `sender` sends
// through `smtpServer`: the sender's own receiving server (else the default
// one) when it is IMAP, unless the provider of either server files sent mail
// itself (MailProviders.h). None for POP3.
SentCopyAccount SentCopyAccountFor(const CStores& stores, const CUser* sender, const std::string& smtpServer);

// The sender's account (or the default server), name and address, the
// recipient's address, the symbol line and the account for the copy of what
// was sent. The screen adds what only it can make: the pictures of the
// picture mail, or that the line goes alone, and how connections are made.
SendJob MakeSendJob(const CStores& stores);
