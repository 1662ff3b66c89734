#include "users/ConnectionTester.h"

#include "mail/ConnectionTestText.h"
#include "platform/gui/Text.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace users
{

CConnectionTester::CConnectionTester(QPushButton* button, QPlainTextEdit* result,
                                     std::function<ConnectionTestJob()> makeJob,
                                     std::vector<MailProvider> providers)
    : QObject(button), m_pButton(button), m_pResult(result), m_makeJob(std::move(makeJob)),
      m_providers(std::move(providers))
{
    connect(m_pButton, &QPushButton::clicked, this, &CConnectionTester::Start);
    // The dialog, or a wizard's page, which is a window of its own until the
    // wizard takes it: it is hidden when the wizard closes or turns the page.
    m_pShownIn = m_pButton->window();
    m_pShownIn->installEventFilter(this);
}

CConnectionTester::~CConnectionTester()
{
    // The button may be half gone: only the worker is ended.
    m_thread.Stop();
}

void CConnectionTester::Start()
{
    m_job = m_makeJob();
    m_pButton->setEnabled(false);
    m_pResult->setPlainText(platform::FromCp1252(kConnectionTestRunning));
    m_thread.Start(ConnectionTestProc, m_job,
                   std::make_shared<CConnectionTestChannel>(
                       [this](int)
                       {
                           QMetaObject::invokeMethod(
                               this, [this] { Done(); }, Qt::QueuedConnection);
                       }));
}

void CConnectionTester::Done()
{
    CConnectionTestChannel* channel = m_thread.GetChannel();
    const std::optional<ConnectionTestResult> result =
        channel != nullptr ? channel->TakeResult() : std::nullopt;
    if (!result)
        return;
    // The worker is through with both servers.
    m_thread.Join();
    m_pResult->setPlainText(platform::FromCp1252(ConnectionTestText(m_job, *result, m_providers)));
    m_pButton->setEnabled(true);
}

void CConnectionTester::Stop()
{
    m_thread.Stop();
    if (!m_pButton->isEnabled())
    {
        m_pResult->clear();
        m_pButton->setEnabled(true);
    }
}

bool CConnectionTester::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pShownIn && event->type() == QEvent::Hide)
        Stop();
    return QObject::eventFilter(watched, event);
}

QPlainTextEdit* AddConnectionTestResult(QWidget* parent, const QString& name)
{
    auto* result = new QPlainTextEdit(parent);
    result->setObjectName(name);
    result->setReadOnly(true);
    result->setFrameShape(QFrame::NoFrame);
    result->setBackgroundRole(QPalette::Window);
    result->viewport()->setAutoFillBackground(false);
    return result;
}

} // namespace users
