#pragma once
// The one course of every fetch, whatever the protocol: log in, see what
// waits, then in bounded batches take messages, hand each batch to the
// window thread and wait until it is on disk, and end the connection as the
// window thread answers. The server is told to delete or mark nothing until
// the mail it concerns is saved. A protocol fills in the steps.

#include "mail/ReceiveJob.h"

class CReceiveProtocol
{
  public:
    virtual ~CReceiveProtocol() = default;

    // Logs in; false, with the failure in `mail`, when it could not.
    virtual bool Connect(ReceivedMail& mail) = 0;
    // Sees what waits; false when nothing is to be taken (a failure, or
    // nothing new, is in `mail`).
    virtual bool Start(ReceivedMail& mail) = 0;
    // Takes the next messages into `batch`, up to the job's batch bounds;
    // true while more wait after them.
    virtual bool TakeBatch(CReceiveChannel& channel, ReceivedMail& batch) = 0;
    // The batch is about to be handed over (`last`: no batch follows): what
    // the server and the side files are to hear once it is saved.
    virtual void Seal(ReceivedMail& batch, bool last) = 0;
    // The batch is on disk and another follows.
    virtual void Saved() = 0;
    // Ends the connection as the window thread answered; what the side
    // files are to hold afterwards goes to `channel` (SetFinished).
    virtual void End(FinishWith how, CReceiveChannel& channel) = 0;
};

// Connects a client with the account's sign-in (ConnectWithToken): a
// failure goes into `mail`, and so do tokens renewed on the way.
bool ConnectSignedIn(MailClient& client, OAuthAccount account, const std::function<bool()>& connect,
                     ReceivedMail& mail);

// Runs the steps from connecting to the end of the connection; the caller
// posts ReceiveFinished once the protocol is gone.
void RunReceive(CReceiveProtocol& protocol, CReceiveChannel& channel);
