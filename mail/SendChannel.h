#pragma once
// The link between the send thread and its screen (see WorkerChannel.h): the
// thread posts its progress and finally the outcome; the screen reads the
// outcome when kSendComplete or kSendFailed arrives, and stops the channel
// when it goes away.

#include "mail/MailError.h"
#include "mail/OAuthAccount.h"
#include "mail/WorkerChannel.h"

#include <optional>
#include <string>

// The progress codes the send thread posts.
enum SendProgress : int
{
    kSendStarted = 0,
    kSendAccepted = 1,  // the server took the message (250 after the data)
    kSendConnected = 2, // the server greeted and answered HELO: the sending sound plays
    kSendComplete = 3,  // delivered; the thread is finished
    kSendFailed = 4,    // not delivered; the result says why; the thread is finished
    // Delivered, and the connection ended; the thread goes on with the copy
    // for the account's sent folder, and kSendComplete follows.
    kSendFiling = 5,
};

// What one send came to.
struct SendResult
{
    bool delivered = false;
    MailError failure; // why not, when not delivered
    // The sender's sign-in with new tokens, for the window thread to keep.
    std::optional<OAuthAccount> renewedSignIn;
    // Delivered, but its copy could not be put in the account's folder for
    // sent mail (SentCopy.h): why. None when it was, or none was wanted.
    MailError sentCopyFailure;
};

using CSendChannel = CWorkerChannel<SendResult>;
