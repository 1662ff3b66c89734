// Vimlo: e-mail in pictures for children who cannot yet read or write.

#include "platform/gui/Fonts.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/QtTexts.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "app/VimloApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    platform::InstallKidsFont(folder + QStringLiteral("Fonts"));
    platform::InstallMessageBoxHandler();
    platform::InstallQtTexts();
    platform::CSoundOutput sound;
    platform::CSpeechOutput speech;
    CVimloApp vimlo;
    return vimlo.InitInstance(folder);
}
