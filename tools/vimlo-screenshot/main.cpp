// vimlo-screenshot: renders the main window, walked to a chosen screen, into a
// PNG file, without a display (it runs on Qt's offscreen platform).
//
//   vimlo-screenshot PROGRAM-FOLDER OUT.png [STEP...]
//
// Steps, done in order as a child would click: "row N" (click row N of the
// list on the current screen), "next", "back"; on the compose screen
// "category N" (click category N), "drop N S" (drag symbol N of the list onto
// place S of the canvas) and "hover N S" (the same drag, held over place S, to
// show a drag in progress); "wait MS" lets the window run for MS milliseconds
// (a send under way reaches the server). The stores are read from the program
// folder, which is also the working directory.

#include "app/ScreenFactory.h"
#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/gui/Fonts.h"
#include "screens/compose/ComposeScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

namespace
{

CPictureListBox* ListOf(CScreen* screen)
{
    return screen->findChild<CPictureListBox*>();
}

// Drags item `item` of the symbol list onto canvas place `slot` with the
// pointer, through the window as real input arrives; released unless `hold`.
void DragSymbol(CVimloDlg& dialog, CComposeScreen& compose, int item, int slot, bool hold)
{
    QWindow* window = dialog.windowHandle();
    CSymbolListCtrl* list = compose.findChild<CSymbolListCtrl*>("symbols");
    const QPoint from = list->viewport()->mapTo(&dialog, list->visualItemRect(list->item(item)).center());
    const QPoint to = compose.findChild<CMessageCanvas*>("canvas")->mapTo(
        &dialog,
        compose.findChild<CMessageCanvas*>("canvas")->GetSlot(slot).m_rect.center() + QPoint(10, 10));
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(window, from + (to - from) * step / 8);
    if (!hold)
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
    {
        std::fprintf(stderr,
                     "usage: vimlo-screenshot PROGRAM-FOLDER OUT.png [row N | next | back | wait MS]...\n");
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
        CScreen* screen = dialog.GetScreen(dialog.GetCurrent());
        if (args[i] == QLatin1String("row") && i + 1 < args.size())
        {
            if (CPictureListBox* list = ListOf(screen))
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  QPoint(200, args[++i].toInt() * 100 + 50));
        }
        else if (args[i] == QLatin1String("next"))
        {
            QTest::mouseClick(dialog.findChild<CPictureButton*>("next"), Qt::LeftButton);
        }
        else if (args[i] == QLatin1String("wait") && i + 1 < args.size())
        {
            QTest::qWait(args[++i].toInt());
        }
        else if (args[i] == QLatin1String("back"))
        {
            QTest::mouseClick(dialog.findChild<CPictureButton*>("back"), Qt::LeftButton);
        }
        else if (auto* compose = qobject_cast<CComposeScreen*>(screen);
                 compose != nullptr && args[i] == QLatin1String("category") && i + 1 < args.size())
        {
            QListWidget* categories = compose->findChild<QListWidget*>("categories");
            const QRect item = categories->visualItemRect(categories->item(args[++i].toInt()));
            QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, item.center());
        }
        else if (compose != nullptr &&
                 (args[i] == QLatin1String("drop") || args[i] == QLatin1String("hover")) &&
                 i + 2 < args.size())
        {
            const bool hold = args[i] == QLatin1String("hover");
            DragSymbol(dialog, *compose, args[i + 1].toInt(), args[i + 2].toInt(), hold);
            i += 2;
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
