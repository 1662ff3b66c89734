// Vimlo: e-mail in pictures for children who cannot yet read or write.

#include "app/CommandLine.h"
#include "app/VimloApp.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramFolders.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/QtTexts.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    // Whatever the program makes (stores, pictures, folders) is the family's
    // alone; the files it saves say so themselves too.
    ::umask(platform::kPrivateUmask);
    // Read before the application starts, so --help and --reset-pin work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CCommandLine line = ParseCommandLine(arguments);
    if (line.action == CCommandLine::Action::ShowHelp)
    {
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.action == CCommandLine::Action::ResetPin)
    {
        const CResetPinResult reset = ResetPin();
        std::fprintf(reset.exitCode == 0 ? stdout : stderr, "%s\n", reset.line.toLocal8Bit().constData());
        return reset.exitCode;
    }
    if (line.action == CCommandLine::Action::Error)
    {
        std::fprintf(stderr, "%s\n%s", line.error.toLocal8Bit().constData(),
                     CommandLineHelp().toLocal8Bit().constData());
        return 2;
    }

    QApplication app(argc, argv);
    // Begun once the application stands: reading the font configuration beside
    // the application's own start slowed both down.
    platform::CFontPreload fonts;
    // Where the shipped files lie and where the family's data lives, decided once.
    const QString dataOption =
        line.dataFolder.isEmpty() ? QString() : QFileInfo(line.dataFolder).absoluteFilePath();
    const platform::ProgramFolders folders =
        platform::FindProgramFolders(platform::ToFilePath(QCoreApplication::applicationDirPath()),
                                     platform::ToFilePath(dataOption), platform::CurrentFolderEnvironment());
    platform::SetRunFolders(folders);
    fonts.LoadFonts(platform::FromFilePath(folders.shipped) + QStringLiteral("Fonts"));
    platform::InstallMessageBoxHandler();
    platform::InstallQtTexts();
    platform::CSoundOutput sound;
    platform::CSpeechOutput speech;
    CVimloApp vimlo;
    vimlo.SetWaitForFonts([&fonts] { fonts.Wait(); });
    return vimlo.InitInstance(
        folders, line.importFolder.isEmpty() ? QString() : QFileInfo(line.importFolder).absoluteFilePath());
}
