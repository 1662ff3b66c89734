// A screen as its worker and its main window see it: progress posted from
// another thread arrives on the window thread, in order.

#include "widgets/Screen.h"

#include "common/NoScreenHost.h"

#include <QApplication>
#include <QtTest>
#include <thread>

namespace
{

class ProgressScreen : public CScreen
{
  public:
    using CScreen::CScreen;
    void OnActivate(bool) override {}
    int OnNext(bool) override { return 0; }
    void OnProgress(int code) override
    {
        codes << code;
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    }
    QList<int> codes;
    bool onGuiThread = true;
};

} // namespace

class ScreenTest : public QObject
{
    Q_OBJECT

  private slots:
    void progressPostedFromAWorkerArrivesInOrderOnTheGuiThread()
    {
        NoScreenHost host;
        ProgressScreen screen(host, nullptr);
        std::thread worker(
            [&]
            {
                for (int code : {0, 1, 3})
                    screen.PostProgress(code);
            });
        worker.join();
        QVERIFY(screen.codes.isEmpty()); // posted, not sent
        QTRY_COMPARE(screen.codes, (QList<int>{0, 1, 3}));
        QVERIFY(screen.onGuiThread);
    }
};

QTEST_MAIN(ScreenTest)
#include "ScreenTest.moc"
