#include "app/VimloApp.h"

#include "app/DataImport.h"
#include "app/FirstStart.h"
#include "app/NewMailWatch.h"
#include "app/OutboxRetry.h"
#include "app/ProgramEnd.h"
#include "app/ScreenFactory.h"
#include "app/SplashWnd.h"
#include "app/VimloDlg.h"
#include "platform/ConfigFolder.h"
#include "platform/MessageBox.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramLock.h"
#include "platform/Windows1252.h"
#include "platform/gui/MapReminder.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "screens/start/StartScreen.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{

// When the letters that waited at the end of the last run go.
constexpr std::chrono::seconds kFirstRetryDelay(3);
// The first look for new mail, once the start screen is up and the mailbox read.
constexpr std::chrono::seconds kFirstNewMailCheckDelay(2);

// With VIMLO_EXIT_WHEN_SHOWN set in the environment the run ends at once,
// without saving anything, when the main window has first been painted on
// the screen. The start-up benchmark (bench/startup) times runs that way; a
// child never meets it.
class CExitWhenShown : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_bPainted)
        {
            m_bPainted = true;
            // The painted window reaches the screen when this paint is done.
            QTimer::singleShot(0,
                               []
                               {
                                   std::fflush(nullptr);
                                   std::_Exit(0);
                               });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_bPainted = false;
};

// Earlier versions left the data folder and its files readable by every
// account on the computer, and the adult's own settings may have been copied
// in with wider modes: both are narrowed before anything is read. A disk that
// keeps no modes is used all the same, with a warning.
void KeepPrivate(const platform::ProgramFolders& folders)
{
    const auto tighten = [](const std::string& folder, platform::PrivateScope scope)
    {
        const platform::PrivacyResult result = platform::MakeFolderPrivate(folder, scope);
        if (result.failed > 0)
            std::fprintf(stderr,
                         "vimlo: %d files in %s cannot be made private (the disk may keep no modes): %s\n",
                         result.failed, folder.c_str(), result.error.c_str());
    };
    tighten(folders.data,
            folders.separate ? platform::PrivateScope::WholeFolder : platform::PrivateScope::DataFilesOnly);
    // No home folder: no settings of the adult's to narrow.
    if (const std::string settings = platform::ConfigFolder(); !settings.empty())
        tighten(settings, platform::PrivateScope::WholeFolder);
}

} // namespace

void CVimloApp::WaitForFonts()
{
    if (m_waitForFonts)
        std::exchange(m_waitForFonts, nullptr)();
}

int CVimloApp::InitInstance(const QString& programFolder)
{
    platform::ProgramFolders folders;
    folders.program = folders.shipped = folders.data = folders.modules = platform::ToFilePath(
        programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/'));
    return InitInstance(folders);
}

int CVimloApp::InitInstance(const platform::ProgramFolders& folders, const QString& importFolder)
{
    const QString dataFolder = platform::FromFilePath(folders.data);
    // The letters that wait go at the start, every few minutes, and after a
    // letter of the send screen went.
    COutboxRetry retry(m_stores);
    if (const int seconds = qEnvironmentVariableIntValue("VIMLO_RETRY_SECONDS"); seconds > 0)
        retry.SetInterval(std::chrono::seconds(seconds));
    CVimloDlg dialog(m_stores, MakeProgramScreens(m_stores, SymbolLoadStart::WithStartScreen,
                                                  [&retry] { retry.SendNow(); }));
    if (qEnvironmentVariableIsSet("VIMLO_EXIT_WHEN_SHOWN"))
        dialog.installEventFilter(new CExitWhenShown(&dialog));
    // The letters that wait for the children show on the start and task
    // screens, looked for at the start and every few minutes.
    CNewMailWatch newMail(m_stores, dialog);
    newMail.SetSendingElsewhere([&retry] { return retry.IsSending(); });
    // From here on a signal to end, or the window's end, ends the run as quit does.
    CProgramEnd end(dialog);
    if (std::string why; !platform::MakeFolder(folders.data, &why))
    {
        platform::ShowMessage("Beklager, men mappen for Vimlos data kunne ikke lages:\n\n" +
                              platform::Utf8ToCp1252(folders.data + ": " + why));
        return 1;
    }
    KeepPrivate(folders);
    // Two copies on the same stores would save over each other's changes.
    const platform::CProgramLock lock(folders.data);
    if (lock.GetState() == platform::CProgramLock::State::HeldByAnother)
    {
        platform::ShowMessage(kAlreadyRunning);
        return 1;
    }
    if (!importFolder.isEmpty())
    {
        try
        {
            const app::ImportSummary summary = app::ImportProgramFolder(importFolder, dataFolder);
            std::fprintf(stderr, "vimlo: %d stores, %d side files and %lld pictures copied into %s\n",
                         summary.storesCopied, summary.sideFilesCopied,
                         static_cast<long long>(summary.picturesCopied.size()), folders.data.c_str());
            for (const QString& missing : summary.picturesMissing)
                std::fprintf(stderr, "vimlo: picture not found, left out: %s\n",
                             QFile::encodeName(missing).constData());
            for (const QString& outside : summary.picturesOutside)
                std::fprintf(stderr, "vimlo: picture kept where it is: %s\n",
                             QFile::encodeName(outside).constData());
            for (const QString& linked : summary.linksLeftOut)
                std::fprintf(stderr, "vimlo: a link or not a plain file, left out: %s\n",
                             QFile::encodeName(linked).constData());
        }
        catch (const app::CImportError& error)
        {
            platform::ShowMessage(error.what());
            return 1;
        }
    }
    // In a folder it cannot write in, every child and e-mail added would be
    // lost at the end: say so before the question or any screen shows.
    if (!platform::FolderIsWritable(folders.data))
    {
        platform::ShowMessage(
            "Beklager, men Vimlo kan ikke skrive i mappen for sine data:\n\n" +
            platform::Utf8ToCp1252(folders.data) +
            "\n\nBrukerne og e-posten kan ikke lagres der. Start Vimlo med en mappe den kan "
            "skrive i (vimlo --data MAPPE), eller gi brukeren lov til \xe5 skrive i denne.");
        return 1;
    }
    if (app::ShouldOfferImport(folders, !importFolder.isEmpty()))
    {
        // A dialog of its own before the splash: the fonts must be ready for it.
        WaitForFonts();
        app::OfferImport(folders, [&end] { return end.IsRequested(); });
    }

    // The stores opened by bare name live in the data folder, wherever the
    // program was started from (a desktop shortcut's start folder did the
    // same); a program folder it can write in is its own data folder.
    QDir::setCurrent(dataFolder);
    m_stores.session.SetShippedFolder(folders.shipped);
    CSplashWnd splash(vimlo::res::kSplash);
    // A window manager still starting may sit on the windows' map requests.
    const platform::CMapReminder splashMapped(splash);
    const platform::CMapReminder dialogMapped(dialog);
    splash.ShowSplash();
    dialog.OnInitDialog(dataFolder, &splash, [this] { WaitForFonts(); });

    // Maximised; without a window manager that alone does nothing, so the
    // window is also given the whole available screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(Qt::WindowMaximized);
    QObject::connect(&retry, &COutboxRetry::Changed, &dialog,
                     [&dialog]
                     {
                         if (auto* start = qobject_cast<CStartScreen*>(dialog.GetScreen(CVimloDlg::Start)))
                             start->RefreshNotice();
                     });
    if (!end.IsRequested())
    {
        // Not before the start screen is up and the symbols are read.
        retry.Start(kFirstRetryDelay);
        newMail.Start(kFirstNewMailCheckDelay);
        dialog.exec();
    }
    newMail.Stop();
    retry.Stop();
    // The symbols still loading take their ids before the id counter is
    // saved, and the counter stays above every e-mail's id.
    m_stores.mailbox.FinishPendingLoad();
    m_stores.symbols.FinishPendingLoad();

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
