#pragma once
// The window thread's half of a parent's copies of fetched mail: which
// letters get one, and keeping the copies so that none is lost and none goes
// twice. A batch's copies are saved before its letters, not yet to go; once
// the letters are saved they are made to go, and if the letters could not be
// saved they are dropped (the server keeps the letters, and the next fetch
// copies them). After a crash between the saves, the retry settles them by
// whether their letters were stored (CParentCopies::Settle).

#include "mail/ParentCopyMail.h"
#include "mail/ReceiveJob.h"

#include <cstdint>
#include <string>
#include <vector>

struct CStores;

// A letter of a batch to copy: the e-mail it becomes and why the parent gets it.
struct LetterToCopy
{
    std::uint32_t emailId = 0;
    CopyReason reason = CopyReason::Received;
    const FetchedMessage* message = nullptr;
};

// Whether the reader's parent gets a copy of the message: the job names a
// parent, the message is no copy itself, and the parent did not write it.
bool GetsParentCopy(const ReceiveJob& job, const FetchedMessage& message);

// Puts a copy of each letter in the queue, not yet to go, and saves it; the
// copies' ids in the queue. False when it cannot be saved (the queue is then
// as it was), with the text to show in `error`.
bool KeepParentCopies(CStores& stores, const ReceiveJob& job, const std::vector<LetterToCopy>& letters,
                      std::vector<std::uint32_t>& copyIds, std::string& error);

// Once the letters' save is over: the copies kept go, or are dropped when the
// letters were not saved; the queue is saved. What went wrong is added to `errors`.
void SettleParentCopies(CStores& stores, const std::vector<std::uint32_t>& copyIds, bool lettersSaved,
                        std::vector<std::string>& errors);

// What is shown when the copies cannot be saved, followed by the reason:
// before the letters (which then stay on the server), and after them.
inline constexpr const char* kParentCopiesNotKept =
    "Beklager, men kopiene til foreldrene kunne ikke lagres, og e-posten blir liggende p\xe5 serveren til "
    "neste gang:\n\n";
inline constexpr const char* kParentCopiesNotSaved =
    "Beklager, men kopiene til foreldrene kunne ikke lagres:\n\n";
