#pragma once
// Tells when a top-level window is taken away from the program by someone
// else while it is still in use: its system window destroyed by another
// client of the display (`xdotool windowclose`), or by a call that destroys
// the window's system side. The window's close command is not a loss.

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace platform
{

class CWindowLoss : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

  public:
    // Watches `window` (a top-level widget) until this ends; must end first.
    explicit CWindowLoss(QWidget& window);
    ~CWindowLoss() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  signals:
    void Lost();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& m_window;
};

} // namespace platform
