#include "app/NewMailWatch.h"

#include "app/VimloDlg.h"
#include "mail/MakeNewMailJob.h"
#include "mail/NewMailCheck.h"
#include "model/Stores.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"

#include <QPointer>

CNewMailWatch::CNewMailWatch(CStores& stores, CVimloDlg& dialog, QObject* parent)
    : QObject(parent), m_stores(stores), m_dialog(dialog)
{
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, &CNewMailWatch::CheckNow);
    m_firstCheck.setSingleShot(true);
    connect(&m_firstCheck, &QTimer::timeout, this, &CNewMailWatch::CheckNow);
    m_busyWait.setSingleShot(true);
    m_busyWait.setInterval(kBusyWait);
    connect(&m_busyWait, &QTimer::timeout, this,
            [this]
            {
                if (m_bDue)
                    CheckNow();
            });
    // Directly: before the screen entered starts its own work.
    connect(&m_dialog, &CVimloDlg::Entering, this, &CNewMailWatch::OnEntering, Qt::DirectConnection);
}

CNewMailWatch::~CNewMailWatch()
{
    Stop();
}

void CNewMailWatch::Start(std::chrono::milliseconds firstCheck)
{
    m_timer.start();
    m_firstCheck.start(firstCheck);
}

bool CNewMailWatch::MayCheck() const
{
    const int current = m_dialog.GetCurrent();
    return current != CVimloDlg::Inbox && current != CVimloDlg::Send &&
           !(m_sendingElsewhere && m_sendingElsewhere());
}

bool CNewMailWatch::CheckNow()
{
    if (IsChecking())
        return false;
    if (!MayCheck())
    {
        m_bDue = true;
        m_busyWait.start();
        return false;
    }
    m_bDue = false;
    m_thread.Join();
    m_job = MakeNewMailJob(m_stores, m_limits);
    const std::uint64_t round = ++m_nRound;
    QPointer<CNewMailWatch> self(this);
    m_thread.Start(NewMailCheckProc, m_job,
                   std::make_shared<CNewMailChannel>(
                       [self, round](int code)
                       {
                           if (code == NewMailChecked)
                               QMetaObject::invokeMethod(
                                   self, [self, round] { self->OnChecked(round); }, Qt::QueuedConnection);
                       }));
    return true;
}

void CNewMailWatch::Stop()
{
    ++m_nRound; // a result still on its way belongs to no check
    m_thread.Stop();
}

void CNewMailWatch::OnEntering(int index)
{
    if (index == CVimloDlg::Inbox || index == CVimloDlg::Send)
    {
        // A POP3 mailbox takes one session at a time: the fetch goes first.
        if (IsChecking())
        {
            Stop();
            m_bDue = true;
        }
        // The fetch takes what waited on the child's server.
        const CUser* child = m_stores.session.GetCurrentUser();
        if (index == CVimloDlg::Inbox && child != nullptr)
            m_waiting.Forget(ReceivingServerOf(m_stores, *child), child->GetLogin());
        return;
    }
    if (index == CVimloDlg::Task && m_bFound)
        if (auto* task = qobject_cast<CTaskScreen*>(m_dialog.GetScreen(CVimloDlg::Task)))
            task->SetWaitingMail(&m_waiting);
    if (m_bDue)
        QTimer::singleShot(0, this, &CNewMailWatch::CheckNow);
}

void CNewMailWatch::OnChecked(std::uint64_t round)
{
    if (round != m_nRound)
        return;
    CNewMailChannel* channel = m_thread.GetChannel();
    std::optional<NewMailResult> result = channel != nullptr ? channel->TakeResult() : std::nullopt;
    m_thread.Join();
    if (!result)
        return;
    m_waiting.Take(m_job, *result);
    m_bFound = true;
    ShowCounts();
    emit Checked();
}

void CNewMailWatch::ShowCounts()
{
    if (auto* start = qobject_cast<CStartScreen*>(m_dialog.GetScreen(CVimloDlg::Start)))
        start->SetWaitingMail(&m_waiting);
    // The task screen is made when first needed; it takes the counts when entered.
    if (m_dialog.GetCurrent() == CVimloDlg::Task)
        if (auto* task = qobject_cast<CTaskScreen*>(m_dialog.GetScreen(CVimloDlg::Task)))
            task->SetWaitingMail(&m_waiting);
}
