#pragma once
// The program's main window on a test program folder, as the window tests
// open it, and the symbol pictures such a folder holds.

#include "app/ScreenFactory.h"
#include "app/VimloDlg.h"
#include "model/Stores.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QtTest>

#include <memory>

// The main window with the program's own screens, started on `folder` (with
// its final '/'), not shown yet.
inline std::unique_ptr<CVimloDlg> MakeMainWindow(CStores& stores, const QString& folder)
{
    auto dialog = std::make_unique<CVimloDlg>(stores, MakeProgramScreens(stores));
    dialog->OnInitDialog(folder);
    return dialog;
}

// Shows the main window as large as on a 1024 x 768 screen; false when it
// does not come up.
inline bool ShowMainWindow(CVimloDlg& dialog)
{
    dialog.setGeometry(0, 0, 1024, 775);
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

// Symbol pictures in `symbolsDir`: each black with a square of its own hue,
// the n-th file's hue n * `hueStep`, so the tests can tell them apart.
inline bool WriteSymbolPictures(const QString& symbolsDir, const QStringList& files, int hueStep)
{
    for (int i = 0; i < files.size(); ++i)
    {
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter(&picture).fillRect(20, 20, 60, 60, QColor::fromHsv(i * hueStep, 255, 255));
        if (!picture.save(symbolsDir + "/" + files[i]))
            return false;
    }
    return true;
}
