#include "shell/VimloApp.h"

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/ScreenFactory.h"
#include "shell/SplashWnd.h"
#include "shell/VimloDlg.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

int CVimloApp::InitInstance(const QString& programFolder)
{
    // The stores opened by bare name live beside the program, wherever it was
    // started from (a desktop shortcut's start folder did the same).
    QDir::setCurrent(programFolder);
    CVimloDlg dialog(m_stores, MakeProgramScreens(m_stores));
    CSplashWnd splash(vimlo::res::kSplash);
    splash.ShowSplash();
    dialog.OnInitDialog(programFolder, &splash);

    // Maximised; without a window manager that alone does nothing, so the
    // window is also given the whole available screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();

    try
    {
        m_stores.session.Save();
    }
    catch (const std::exception& error)
    {
        platform::ShowMessage("Beklager, men innstillingene kunne ikke lagres:\n\n" +
                              std::string(error.what()));
        return 1;
    }
    return 0;
}
