#include "users/Prompts.h"

#include "platform/gui/MessageBoxes.h"

#include <QFileDialog>

namespace users
{

namespace
{
CPromptScript* g_script = nullptr;
}

CPromptScript::CPromptScript()
{
    g_script = this;
}

CPromptScript::~CPromptScript()
{
    g_script = nullptr;
}

void Tell(QWidget* parent, const QString& text)
{
    if (g_script != nullptr)
    {
        g_script->told << text;
        return;
    }
    platform::MessageBoxOk(text, parent);
}

bool Ask(QWidget* parent, const QString& text)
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
    return platform::MessageBoxYesNo(text, parent);
}

QString ChoosePictureFile(QWidget* parent)
{
    if (g_script != nullptr)
    {
        ++g_script->fileDialogs;
        if (g_script->m_files.isEmpty())
        {
            ++g_script->unexpected;
            return {};
        }
        return g_script->m_files.takeFirst();
    }
    // Bitmaps as the program draws them, and the formats a camera or phone
    // gives, which are converted to a bitmap when chosen.
    const QString filters = QStringLiteral("Bilder (*.bmp *.png *.jpg *.jpeg);;"
                                           "Bitmap Files (*.bmp);;"
                                           "Alle filer (*)");
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Select Bitmap"), QString(), filters);
}

} // namespace users
