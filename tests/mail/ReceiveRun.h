#pragma once
// A fetch run as the inbox screen runs it, for the receive worker's tests.

#include "mail/ReceiveWorker.h"
#include "model/Stores.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <mutex>

// The stores of one machine in a folder.
inline void UseFolder(CStores& stores, const std::string& folder, bool mailboxWritable = true)
{
    stores.session.SetFileName(folder + "configuration.vimlo");
    stores.users.SetFileName(folder + "userlist.vimlo");
    stores.mailbox.SetFileName(folder + (mailboxWritable ? "" : "missing/") + "emails.vimlo");
}

// One fetch as the inbox screen runs it (CReceiveWorker): the worker on its
// own thread, and this thread in the window thread's place. `posted` gets
// the progress codes, `shown` the boxes (Windows-1252 as the box shows them).
// Returns 0 once a result was handed over, else -1.
inline int RunFetch(CStores& stores, const ReceiveJob& job, QList<int>& posted, QStringList& shown)
{
    std::mutex mutex;
    CReceiveWorker worker(stores);
    worker.Start(job,
                 [&](int code)
                 {
                     std::lock_guard lock(mutex);
                     posted << code;
                 });
    // Every batch, as the screen takes each on ReceiveFetched.
    bool handedOver = false;
    const auto until = CReceiveChannel::Clock::now() + std::chrono::minutes(1);
    while (worker.WaitForHandOver(until) && worker.HandOver())
        handedOver = true;
    if (!handedOver)
        worker.Stop();
    for (const std::string& text : worker.Finish())
        shown << QString::fromLatin1(text.c_str());
    return handedOver ? 0 : -1;
}
