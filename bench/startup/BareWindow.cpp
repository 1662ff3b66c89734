// The yardstick for the start-up benchmark: a Qt program that does nothing
// but show an empty window of the main window's size, 1023 x 775. Like
// Vimlo with VIMLO_EXIT_WHEN_SHOWN, it ends as soon as the window has first
// been painted on the screen.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace
{

class ExitWhenShown : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted)
        {
            m_painted = true;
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
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1023, 775);
    window.installEventFilter(new ExitWhenShown(&window));
    window.show();
    return app.exec();
}
