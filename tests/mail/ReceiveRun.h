#pragma once
// A fetch run as the inbox screen runs it, for the receive worker's tests.

#include "mail/ReceiveThread.h"
#include "model/Stores.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

// The stores of one machine in a folder.
inline void UseFolder(CStores& stores, const std::string& folder, bool mailboxWritable = true)
{
    stores.session.SetFileName(folder + "configuration.vimlo");
    stores.users.SetFileName(folder + "userlist.vimlo");
    stores.mailbox.SetFileName(folder + (mailboxWritable ? "" : "missing/") + "emails.vimlo");
}

// One fetch as the inbox screen runs it: the worker on its own thread, and
// this thread in the window thread's place, which applies the result to the
// stores, saves them and tells the worker how to end. `posted` gets the
// progress codes, `shown` the boxes (Windows-1252 as the box shows them).
// Returns the worker's return value.
inline int RunFetch(CStores& stores, const ReceiveJob& given, QList<int>& posted, QStringList& shown)
{
    ReceiveJob job = given;
    ReadSideFiles(job, stores);
    std::mutex mutex;
    auto channel = std::make_shared<CReceiveChannel>(
        [&](int code)
        {
            std::lock_guard lock(mutex);
            posted << code;
        });
    int returned = -1;
    std::thread worker([&] { returned = ReceiveThreadProc(job, channel); });
    const bool handedOver =
        channel->WaitForResultOrEnd(CReceiveChannel::Clock::now() + std::chrono::minutes(1));
    std::optional<ReceivedMail> mail = channel->TakeResult();
    AppliedMail applied;
    if (handedOver && mail)
    {
        applied = ApplyReceivedMail(stores, job, *mail);
        if (mail->awaitsAnswer)
            channel->Answer(applied.saved ? FinishWith::Quit : FinishWith::Rset);
    }
    else
        channel->Stop();
    worker.join();
    if (mail)
        for (const std::string& text : ReceiveBoxes(*mail, applied))
            shown << QString::fromLatin1(text.c_str());
    return handedOver && mail ? returned : -1;
}
