#pragma once
// Screen 4: fetches the reader's mail with the receive worker while an
// envelope travels from the globe to the computer, then lists the reader's
// e-mails, new ones first, with each sender's picture and name, state and date.
// Mail that waits for an adult (model/HeldMail.h) is not among them. The bin
// button throws the chosen letter away (model/MailBin.h).

#include "mail/ReceiveThread.h"
#include "widgets/EnvelopeFlight.h"
#include "widgets/Screen.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

struct CStores;
class CPictureButton;
class CPictureListBox;
class QLabel;

class CInboxScreen : public CScreen
{
    Q_OBJECT

  public:
    CInboxScreen(CStores& stores, CScreenHost& host, QWidget* parent);
    ~CInboxScreen() override;

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;
    QList<QWidget*> KeyboardOrder() const override;
    bool SayItem(QWidget* group, int item) override;
    void OnProgress(int code) override;

    // The time between two animation steps, kAnimationInterval unless set;
    // tests set 0 to run through a pass at once. A new value takes effect when
    // a fetch starts or ends.
    static constexpr int kAnimationInterval = 15;
    static void SetAnimationInterval(int milliseconds);
    // Tests put scripted POP3 peers behind the worker with this, and make the
    // time limits of its connection small with SetSocketLimits.
    void SetClientMaker(std::function<std::unique_ptr<CPop3Client>(const ReceiveJob&)> maker)
    {
        m_makeClient = std::move(maker);
    }
    void SetSocketLimits(platform::SocketLimits limits) { m_socketLimits = limits; }

    CPictureListBox* GetList() const { return m_listMail; }
    // Fetching: the worker runs or the envelope has not finished its pass.
    bool IsFetching() const { return m_flight.IsFlying() || m_bWorking; }
    int GetEnvelopeX() const { return m_flight.GetX(); }

    // How long StopFetching lets the worker finish in order (the message in
    // hand, the deletions, the save, QUIT) before its connection is cut.
    static constexpr std::chrono::milliseconds kStopGrace{3000};

    // Ends a fetch, as when the program ends. The worker takes no more
    // messages; what it took is saved here and the server told QUIT, as
    // usual. A worker that does not get that far within kStopGrace (a server
    // that trickles or says nothing) is stopped at once: its socket wakes up,
    // and what it took is still saved, its ids kept in the side file, so the
    // next fetch deletes those messages without filing them twice. Shows no
    // box. Waits without spinning; the stores are consistent afterwards.
    void StopFetching();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Finish();
    // The reader's letters, the last written first.
    void FillList();
    void OnThrowAway();
    void OnSelChange();
    // Takes the worker's result, if it is there: files and saves it, and
    // tells the worker how to end the connection.
    void ApplyResult();
    void JoinWorker();

    CStores& m_stores;
    CPictureListBox* m_listMail;
    CPictureButton* m_pBin; // shown while a letter is chosen
    QLabel* m_pPile;
    QLabel* m_pGlobe;
    QLabel* m_pLaptop;
    CEnvelopeFlight m_flight;
    bool m_bDone = false;
    bool m_bWorking = false; // a worker was started and has not finished
    bool m_bStop = false;    // the fetch was stopped: nothing more is shown
    std::thread m_thread;
    ReceiveJob m_job; // the window thread's copy, to apply the result with
    std::shared_ptr<CReceiveChannel> m_pChannel;
    std::optional<ReceivedMail> m_mail; // the result, once applied
    AppliedMail m_applied;
    std::function<std::unique_ptr<CPop3Client>(const ReceiveJob&)> m_makeClient;
    platform::SocketLimits m_socketLimits;
};
