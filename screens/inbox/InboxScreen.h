#pragma once
// Screen 4: fetches the reader's mail with the receive worker while an
// envelope travels from the globe to the computer, then lists the reader's
// e-mails, new ones first, with each sender's picture and name, state and date.

#include "mail/ReceiveThread.h"
#include "widgets/Screen.h"

#include <QImage>
#include <QTimer>
#include <atomic>
#include <thread>

struct CStores;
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
    void OnProgress(int code) override;

    // The time between two animation steps, kAnimationInterval unless set;
    // tests set 0 to run through a pass at once. A new value takes effect when
    // a fetch starts or ends.
    static constexpr int kAnimationInterval = 15;
    static void SetAnimationInterval(int milliseconds);
    // Tests put scripted POP3 peers behind the worker with this.
    void SetClientMaker(std::function<std::unique_ptr<CPop3Client>(const ReceiveJob&)> maker)
    {
        m_makeClient = std::move(maker);
    }

    CPictureListBox* GetList() const { return m_listMail; }
    // Fetching: the worker runs or the envelope has not finished its pass.
    bool IsFetching() const { return m_timer.isActive() || m_bWorking; }
    int GetEnvelopeX() const { return m_nEnvelopeX; }

    // Asks the worker to stop after the message in hand and waits for it; the
    // stores are consistent afterwards. Called when the program ends.
    void StopFetching();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void AnimationStep();
    void Finish();
    void OnSelChange();
    void Report(const std::string& text);
    void JoinWorker();

    CStores& m_stores;
    CPictureListBox* m_listMail;
    QLabel* m_pPile;
    QLabel* m_pGlobe;
    QLabel* m_pLaptop;
    QTimer m_timer;
    QImage m_dcEnvelope;
    int m_nEnvelopeX = 380;
    bool m_bDone = false;
    bool m_bWorking = false; // a worker was started and has not finished
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bEnded{true};
    std::function<std::unique_ptr<CPop3Client>(const ReceiveJob&)> m_makeClient;
};
