#include "platform/gui/Prompts.h"

#include "platform/gui/Text.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

namespace platform
{

namespace
{

// The script answering now; touched on the user-interface thread only.
CPromptScript* g_script = nullptr;

// Runs `show` on the user-interface thread and returns its answer.
template <typename Fn> auto OnGuiThread(Fn&& show)
{
    using Result = decltype(show());
    if (qApp == nullptr || QThread::currentThread() == qApp->thread())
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

CPromptScript::CPromptScript()
    : m_pPrevious(g_script),
      m_previousHandler(SetMessageHandler([](const std::string& text) { Tell(nullptr, FromCp1252(text)); }))
{
    g_script = this;
}

CPromptScript::~CPromptScript()
{
    g_script = m_pPrevious;
    SetMessageHandler(std::move(m_previousHandler));
}

void Tell(QWidget* parent, const QString& text)
{
    OnGuiThread(
        [&]
        {
            if (g_script != nullptr)
            {
                g_script->told << text;
                return QMessageBox::Ok;
            }
            return QMessageBox::information(Parent(parent), QStringLiteral("Vimlo"), text, QMessageBox::Ok);
        });
}

bool Ask(QWidget* parent, const QString& text)
{
    return OnGuiThread(
        [&]
        {
            if (g_script != nullptr)
            {
                g_script->asked << text;
                if (g_script->m_answers.isEmpty())
                {
                    ++g_script->unexpected;
                    return false;
                }
                return g_script->m_answers.takeFirst();
            }
            return QMessageBox::critical(Parent(parent), QStringLiteral("Vimlo"), text,
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        });
}

QString ChooseFile(QWidget* parent, const QString& title, const QString& filters)
{
    return OnGuiThread(
        [&]
        {
            if (g_script != nullptr)
            {
                ++g_script->fileDialogs;
                if (g_script->m_files.isEmpty())
                {
                    ++g_script->unexpected;
                    return QString();
                }
                return g_script->m_files.takeFirst();
            }
            return QFileDialog::getOpenFileName(parent, title, QString(), filters);
        });
}

QString ChooseFolder(QWidget* parent, const QString& title)
{
    return OnGuiThread(
        [&]
        {
            if (g_script != nullptr)
            {
                ++g_script->folderDialogs;
                if (g_script->m_folders.isEmpty())
                {
                    ++g_script->unexpected;
                    return QString();
                }
                return g_script->m_folders.takeFirst();
            }
            return QFileDialog::getExistingDirectory(parent, title, QDir::homePath());
        });
}

QString ChoosePictureFile(QWidget* parent)
{
    const QString filters = QStringLiteral("Bilder (*.bmp *.png *.jpg *.jpeg);;"
                                           "Bitmap Files (*.bmp);;"
                                           "Alle filer (*)");
    return ChooseFile(parent, QStringLiteral("Select Bitmap"), filters);
}

void InstallMessageBoxHandler()
{
    SetMessageHandler([](const std::string& text) { Tell(nullptr, FromCp1252(text)); });
}

} // namespace platform
