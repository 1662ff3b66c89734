#pragma once
// A letter as the send worker takes it, made on the window thread from the
// stores (the pictures of the picture mail are drawn here, where Qt's image
// writer may run), for the send screen and for the letters that wait in the
// outbox alike. And what becomes of a letter that could not be sent: it
// waits in the outbox, and the adult is told why.

#include "mail/MailError.h"
#include "mail/SendJob.h"

#include <cstdint>
#include <string>

class CEmail;
class CUser;
struct CStores;

// The job for `line` from `sender` to `recipient` (either may be missing:
// then `from` or `to` is the address, and the default server is used).
SendJob MakeLetterJob(const CStores& stores, const CUser* sender, const CUser* recipient,
                      const std::string& from, const std::string& to, const std::string& line);

// The job for a letter of the outbox, with its own Message-ID; the sender
// and recipient are found by address, as they are now.
SendJob MakeOutboxJob(const CStores& stores, const CEmail& letter);

// What the adult reads about a letter that could not be sent: the Norwegian
// sentence with the client's words in brackets, and the advice for a set-up
// mistake the failure may come from.
std::string SendFailureReport(const CStores& stores, const MailError& failure, const std::string& server);

// Puts the job's letter at the end of the outbox, marked as tried, and saves
// it (the adult is told when it cannot be saved); returns its id there.
std::uint32_t KeepInOutbox(CStores& stores, const SendJob& job, std::uint32_t time);

// Keeps the outbox's letter `outboxId`, which the server has taken, among
// the letters sent (once by its unique text) and saves them; the adult is
// told when they cannot be saved. Called before TakeFromOutbox: a program
// ended between the two saves sends the letter again from the outbox, and
// the sent letters still hold it once.
void KeepSent(CStores& stores, std::uint32_t outboxId, std::uint32_t time);

// Tells the adult that a sent letter's copy could not be put in the
// account's folder for sent mail (nothing when it was, or was stopped);
// with `onceInARow` not again when the last message says the same.
void TellSentCopyFailure(CStores& stores, std::uint32_t time, const MailError& failure, bool onceInARow);

// Takes a letter the server took out of the outbox and saves it.
void TakeFromOutbox(CStores& stores, std::uint32_t id);

// Adds a message to the adult's list and saves it.
void TellAdult(CStores& stores, std::uint32_t time, std::string text);
