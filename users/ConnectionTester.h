#pragma once
// The button "Test tilkoblingen" and the lines under it that say what the
// test found (mail/ConnectionTest.h). The test runs on a worker thread, so
// the dialog stays responsive; the button is off while it runs. When the
// dialog closes, or the wizard's page it is on goes, the test is stopped at
// once.

#include "mail/ConnectionTest.h"
#include "mail/MailProviders.h"
#include "mail/WorkerThread.h"

#include <QObject>

#include <functional>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace users
{

class CConnectionTester : public QObject
{
    Q_OBJECT

  public:
    // `makeJob` copies the account as the dialog shows it when the button is
    // pressed; `providers` give the advice for a refused login.
    CConnectionTester(QPushButton* button, QPlainTextEdit* result, std::function<ConnectionTestJob()> makeJob,
                      std::vector<MailProvider> providers);
    ~CConnectionTester() override;

    // Ends a test under way at once; nothing more is shown of it.
    void Stop();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Start();
    void Done();

    QPushButton* m_pButton;
    QWidget* m_pShownIn; // whose hiding stops the test
    QPlainTextEdit* m_pResult;
    std::function<ConnectionTestJob()> m_makeJob;
    std::vector<MailProvider> m_providers;
    ConnectionTestJob m_job; // the test under way, for its text
    CWorkerThread<CConnectionTestChannel> m_thread;
};

// The lines' box, read-only, `name`d for the window's tests.
QPlainTextEdit* AddConnectionTestResult(QWidget* parent, const QString& name);

// What the button says.
inline constexpr char kTestConnectionButton[] = "Test tilkoblingen";

} // namespace users
