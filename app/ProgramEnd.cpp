#include "app/ProgramEnd.h"

#include "app/VimloDlg.h"

#include <QApplication>

namespace
{

// How often what is open above the main window is closed once the run is to end.
constexpr int kCloseInterval = 10;

} // namespace

CProgramEnd::CProgramEnd(CVimloDlg& dialog) : m_dialog(dialog), m_windowLoss(dialog)
{
    connect(&m_signals, &platform::CTerminationSignals::Requested, this, &CProgramEnd::Request);
    // Queued: the window is still being taken apart when it tells.
    connect(&m_windowLoss, &platform::CWindowLoss::Lost, this, &CProgramEnd::OnWindowLost,
            Qt::QueuedConnection);
    connect(&m_dialog, &QDialog::finished, this, [this] { m_bFinished = true; });
    m_closer.setInterval(kCloseInterval);
    connect(&m_closer, &QTimer::timeout, this, &CProgramEnd::CloseWhatIsOpen);
}

CProgramEnd::~CProgramEnd() = default;

void CProgramEnd::Request()
{
    if (m_bRequested)
        return;
    m_bRequested = true;
    m_closer.start();
    CloseWhatIsOpen();
}

void CProgramEnd::CloseWhatIsOpen()
{
    if (QWidget* popup = QApplication::activePopupWidget())
    {
        popup->close();
        return;
    }
    // One at a time, the top one first: each closed box lets the code that
    // opened it go on, and that may open the next.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != &m_dialog)
    {
        if (auto* box = qobject_cast<QDialog*>(modal))
            box->reject();
        else
            modal->close();
        return;
    }
    if (!m_bQuitSent)
    {
        m_bQuitSent = true;
        m_dialog.Quit();
        // A window whose system side was destroyed is no longer shown but not
        // hidden either, and quitting alone leaves its loop running.
        m_dialog.hide();
    }
}

void CProgramEnd::OnWindowLost()
{
    // Quitting lets the window go too; only a loss before that ends the run.
    if (!m_bFinished)
        Request();
}
