// vimlo-screenshot: renders the main window, walked to a chosen screen, into a
// PNG file, without a display (it runs on Qt's offscreen platform).
//
//   vimlo-screenshot PROGRAM-FOLDER OUT.png [STEP...]
//
// Steps, done in order as a child would click: "row N" (click row N of the
// list on the current screen), "next", "back". The stores are read from the
// program folder, which is also the working directory.

#include "model/Stores.h"
#include "platform/gui/Fonts.h"
#include "shell/ScreenFactory.h"
#include "shell/StartScreen.h"
#include "shell/TaskScreen.h"
#include "shell/VimloDlg.h"
#include "shell/controls/PictureButton.h"
#include "shell/controls/PictureListBox.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

namespace
{

CPictureListBox* ListOf(platform::CScreen* screen)
{
    return screen->findChild<CPictureListBox*>();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
    {
        std::fprintf(stderr, "usage: vimlo-screenshot PROGRAM-FOLDER OUT.png [row N | next | back]...\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath() + QLatin1Char('/');
    QDir::setCurrent(folder);
    platform::InstallKidsFont(folder + QStringLiteral("Fonts"));

    CStores stores;
    CVimloDlg dialog(stores, MakeProgramScreens(stores));
    dialog.OnInitDialog(folder);
    dialog.resize(1024, 768);
    dialog.show();
    QCoreApplication::processEvents();
    for (int i = 3; i < args.size(); ++i)
    {
        platform::CScreen* screen = dialog.GetScreen(dialog.GetCurrent());
        if (args[i] == QLatin1String("row") && i + 1 < args.size())
        {
            if (CPictureListBox* list = ListOf(screen))
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  QPoint(200, args[++i].toInt() * 100 + 50));
        }
        else if (args[i] == QLatin1String("next"))
        {
            QTest::mouseClick(dialog.GetNextButton(), Qt::LeftButton);
        }
        else if (args[i] == QLatin1String("back"))
        {
            QTest::mouseClick(dialog.GetBackButton(), Qt::LeftButton);
        }
        else
        {
            std::fprintf(stderr, "vimlo-screenshot: unknown step \"%s\"\n", qPrintable(args[i]));
            return 2;
        }
        QCoreApplication::processEvents();
    }
    if (!dialog.grab().save(args[2]))
    {
        std::fprintf(stderr, "vimlo-screenshot: cannot write \"%s\"\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
