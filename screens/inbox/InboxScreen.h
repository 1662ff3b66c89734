#pragma once
// Screen 4: fetches the reader's mail with the receive worker while an
// envelope travels from the globe to the computer, then lists the reader's
// e-mails, new ones first, with each sender's picture and name, state and date.
// Mail that waits for an adult (model/HeldMail.h) is not among them. The bin
// button throws the chosen letter away (model/MailBin.h). When the mail
// cannot be fetched, the child sees a cloud in the pile's place at once,
// beside the letters already here, and the adult's messages get the words.

#include "mail/ReceiveWorker.h"
#include "widgets/EnvelopeFlight.h"
#include "widgets/Screen.h"

#include <functional>
#include <memory>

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
    // Tests make the time limits of the worker's connection small with this.
    void SetSocketLimits(platform::SocketLimits limits) { m_socketLimits = limits; }

    // Fetching: the worker runs or the envelope has not finished its pass.
    bool IsFetching() const { return m_flight.IsFlying() || m_bWorking; }
    int GetEnvelopeX() const { return m_flight.GetX(); }

    // Ends a fetch, as when the program ends (CReceiveWorker::Stop). Shows
    // no box; the stores are consistent afterwards.
    void StopFetching();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Finish();
    // The reader's letters, the last written first.
    void FillList();
    void OnThrowAway();
    void OnSelChange();
    // The worker is through: its failures go to the adult's messages, its
    // other boxes are shown.
    void ShowBoxes();

    CStores& m_stores;
    CPictureListBox* m_listMail;
    CPictureButton* m_pBin; // shown while a letter is chosen
    QLabel* m_pPile;
    QLabel* m_pFetchFailed; // in the pile's place after a fetch that failed
    QLabel* m_pGlobe;
    QLabel* m_pLaptop;
    CEnvelopeFlight m_flight;
    bool m_bDone = false;
    bool m_bFetchFailed = false; // the mail could not be fetched: the adult was told
    bool m_bWorking = false;     // a worker was started and has not finished
    bool m_bStop = false;        // the fetch was stopped: nothing more is shown
    CReceiveWorker m_worker;
    platform::SocketLimits m_socketLimits;
};
