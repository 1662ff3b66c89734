#include "platform/gui/MessageBoxes.h"

#include "platform/MessageBox.h"
#include "platform/gui/Text.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace platform
{

namespace
{

// Runs `show` on the user-interface thread and returns its answer.
template <typename Fn> auto OnGuiThread(Fn&& show)
{
    using Result = decltype(show());
    if (QThread::currentThread() == qApp->thread())
        return show();
    Result result{};
    QMetaObject::invokeMethod(
        qApp, [&] { result = show(); }, Qt::BlockingQueuedConnection);
    return result;
}

QWidget* Parent(QWidget* parent)
{
    return parent != nullptr ? parent : QApplication::activeWindow();
}

} // namespace

void MessageBoxOk(const QString& text, QWidget* parent)
{
    OnGuiThread(
        [&]
        { return QMessageBox::information(Parent(parent), QStringLiteral("Vimlo"), text, QMessageBox::Ok); });
}

bool MessageBoxYesNo(const QString& text, QWidget* parent)
{
    return OnGuiThread(
        [&]
        {
            return QMessageBox::critical(Parent(parent), QStringLiteral("Vimlo"), text,
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        });
}

void InstallMessageBoxHandler()
{
    SetMessageHandler([](const std::string& text) { MessageBoxOk(FromCp1252(text)); });
}

} // namespace platform
