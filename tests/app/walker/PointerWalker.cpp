// An input plugin for tests that walks through the real program with the
// pointer, as a child would: pick the first user, Next, Back, then Avslutt.
// Qt loads it into the program when QT_QPA_GENERIC_PLUGINS names
// "vimlowalker"; the program itself knows nothing of it.
//
// VIMLO_WALK chooses another walk:
//   started  writes "ready" on standard output as soon as any window of the
//            program shows (the splash, a message box or the main window);
//   answer   answers the first message box with OK, after writing its text
//            (UTF-8) and a newline on standard output;
//   wait     picks the first user, Next, waits until the symbol library
//            has been saved, then writes "ready" on standard output and
//            leaves the program running;
//   quit     presses Avslutt on the start screen (no user needed);
//   destroy  as wait, then destroys the main window's system window as soon
//            as "configuration.vimlo" is gone from the working directory (the
//            test removes it to see that the end saves it again).
//
// In every walk, the first start's offer to import an earlier Vimlo folder
// is answered "Nei takk" when it shows, after "import offered" and a newline
// on standard output (a family with no earlier copy).
//
// Each step waits until its button can be pressed. A walk that cannot go on
// ends the process with exit code 3 and says why on standard error.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{

QWidget* FindVisible(const char* objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
    {
        // Nothing may be pressed while the splash is still up.
        if (top->isVisible() && top->windowType() == Qt::SplashScreen)
            return nullptr;
    }
    for (QWidget* top : QApplication::topLevelWidgets())
    {
        if (!top->isVisible() || top->windowHandle() == nullptr)
            continue;
        for (QWidget* child : top->findChildren<QWidget*>(QString::fromLatin1(objectName)))
        {
            if (child->isVisible() && child->isEnabled())
                return child;
        }
    }
    return nullptr;
}

// Moves the pointer onto the point in steps, then presses and releases there.
void ClickAt(QWidget* widget, QPoint point)
{
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPoint target = widget->mapTo(top, point);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, target * step / 4);
    QTest::mouseClick(window, Qt::LeftButton, {}, target);
}

class Walker : public QObject
{
  public:
    Walker()
    {
        const auto press = [](const char* name)
        {
            return [name]
            {
                QWidget* button = FindVisible(name);
                if (button == nullptr)
                    return false;
                ClickAt(button, button->rect().center());
                return true;
            };
        };
        const auto pickUser = []
        {
            auto* users = qobject_cast<QAbstractItemView*>(FindVisible("users"));
            if (users == nullptr || users->model()->rowCount() == 0)
                return false;
            ClickAt(users->viewport(), users->visualRect(users->model()->index(0, 0)).center());
            return true;
        };
        const auto sayReady = []
        {
            std::printf("ready\n");
            std::fflush(stdout);
            return true;
        };
        const QByteArray walk = qgetenv("VIMLO_WALK");
        if (walk == "answer")
        {
            m_steps = {[]
                       {
                           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           if (box == nullptr || !box->isVisible())
                               return false;
                           std::printf("%s\n", box->text().toUtf8().constData());
                           std::fflush(stdout);
                           QAbstractButton* ok = box->button(QMessageBox::Ok);
                           ClickAt(ok, ok->rect().center());
                           return true;
                       }};
            m_names = {"answer a message box"};
        }
        else if (walk == "started")
        {
            m_steps = {[sayReady]
                       {
                           for (QWidget* top : QApplication::topLevelWidgets())
                           {
                               if (top->isVisible())
                                   return sayReady();
                           }
                           return false;
                       }};
            m_names = {"see a window"};
        }
        else if (walk == "quit")
        {
            m_steps = {press("quit")};
            m_names = {"Avslutt"};
        }
        else if (walk == "wait" || walk == "destroy")
        {
            // The symbol load after the first paint writes the id counter and
            // then the library; "ready" waits for both, so that a test that
            // removes the counter sees only what the end writes.
            const auto symbolsSaved = [] { return QFile::exists(QStringLiteral("symbols.vimlo")); };
            m_steps = {pickUser, press("next"), symbolsSaved, sayReady};
            m_names = {"pick a user", "Next", "see the symbols saved", "say ready"};
            if (walk == "destroy")
            {
                m_steps.push_back(
                    []
                    {
                        if (QFile::exists(QStringLiteral("configuration.vimlo")))
                            return false;
                        QWidget* back = FindVisible("back");
                        if (back == nullptr)
                            return false;
                        back->window()->windowHandle()->destroy();
                        return true;
                    });
                m_names.push_back("destroy the main window");
            }
        }
        else
        {
            m_steps = {pickUser, press("next"), press("back"), press("quit")};
            m_names = {"pick a user", "Next", "Back", "Avslutt"};
        }
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, &Walker::Tick);
        m_timer.start(50);
    }

  private:
    void Tick()
    {
        if (!m_bOfferAnswered)
        {
            if (QWidget* no = FindVisible("importNo"))
            {
                m_bOfferAnswered = true;
                std::printf("import offered\n");
                std::fflush(stdout);
                ClickAt(no, no->rect().center());
                m_clock.restart();
                return;
            }
        }
        if (m_next >= m_steps.size())
            return;
        if (m_steps[m_next]())
        {
            ++m_next;
            m_clock.restart();
        }
        else if (m_clock.elapsed() > 60000)
        {
            std::fprintf(stderr, "walker: could not %s\n", m_names[m_next]);
            std::_Exit(3);
        }
    }

    std::vector<std::function<bool()>> m_steps;
    std::vector<const char*> m_names;
    std::size_t m_next = 0;
    bool m_bOfferAnswered = false;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

} // namespace

class PointerWalkerPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "walker.json")

  public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("vimlowalker"), Qt::CaseInsensitive) == 0 ? new Walker : nullptr;
    }
};

#include "PointerWalker.moc"
