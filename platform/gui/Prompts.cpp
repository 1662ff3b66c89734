#include "platform/gui/Prompts.h"

#include "platform/gui/Text.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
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

// A box over `parent`, or over the active window. With no window of ours to
// sit over (a second start on the same data, a failure before the main window
// shows) it stays above other programs' windows, so that the adult sees it
// even over a full-screen Vimlo that has the focus.
QMessageBox::StandardButton ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton byDefault = QMessageBox::NoButton)
{
    QWidget* owner = Parent(parent);
    QMessageBox box(icon, QStringLiteral("Vimlo"), text, buttons, owner);
    if (byDefault != QMessageBox::NoButton)
        box.setDefaultButton(byDefault);
    if (owner == nullptr)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return static_cast<QMessageBox::StandardButton>(box.exec());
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
            return ShowBox(parent, QMessageBox::Information, text, QMessageBox::Ok);
        });
}

bool Ask(QWidget* parent, const QString& text, bool yesByDefault)
{
    return OnGuiThread(
        [&]
        {
            if (g_script != nullptr)
            {
                g_script->asked << text;
                g_script->askedYesByDefault << yesByDefault;
                if (g_script->m_answers.isEmpty())
                {
                    ++g_script->unexpected;
                    return false;
                }
                return g_script->m_answers.takeFirst();
            }
            return ShowBox(parent, QMessageBox::Critical, text, QMessageBox::Yes | QMessageBox::No,
                           yesByDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
        });
}

int Choose(QWidget* parent, const QString& text, const QStringList& choices)
{
    return OnGuiThread(
        [&]
        {
            if (g_script != nullptr)
            {
                g_script->asked << text;
                g_script->offered << choices;
                if (g_script->m_choices.isEmpty())
                {
                    ++g_script->unexpected;
                    return -1;
                }
                return g_script->m_choices.takeFirst();
            }
            QWidget* owner = Parent(parent);
            QMessageBox box(QMessageBox::Question, QStringLiteral("Vimlo"), text, QMessageBox::NoButton,
                            owner);
            QList<QAbstractButton*> buttons;
            for (const QString& choice : choices)
                buttons << box.addButton(choice, QMessageBox::AcceptRole);
            QPushButton* cancel = box.addButton(QStringLiteral("Avbryt"), QMessageBox::RejectRole);
            box.setEscapeButton(cancel);
            box.setDefaultButton(cancel);
            box.exec();
            return static_cast<int>(buttons.indexOf(box.clickedButton()));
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
