#pragma once
// The message boxes and the file-open dialog of the user administration. A
// test answers them in advance with CPromptScript; otherwise the real ones open.

#include <QString>
#include <QStringList>

class QWidget;

namespace users
{

// An OK box.
void Tell(QWidget* parent, const QString& text);
// Yes and No with the stop icon; true for Yes.
bool Ask(QWidget* parent, const QString& text);
// The file-open dialog for a user's picture; empty when cancelled.
QString ChoosePictureFile(QWidget* parent);

// While one exists, prompts take their answers from it instead of opening, and
// it records what was said. A prompt with no answer queued answers No or
// cancel and is counted as unexpected.
class CPromptScript
{
  public:
    CPromptScript();
    ~CPromptScript();
    CPromptScript(const CPromptScript&) = delete;
    CPromptScript& operator=(const CPromptScript&) = delete;

    void AnswerNextQuestion(bool yes) { m_answers << yes; }
    void ChooseNextFile(const QString& path) { m_files << path; }

    QStringList told;  // texts of the OK boxes
    QStringList asked; // texts of the questions
    int fileDialogs = 0;
    int unexpected = 0; // prompts that found no answer queued

  private:
    friend bool Ask(QWidget*, const QString&);
    friend QString ChoosePictureFile(QWidget*);
    QList<bool> m_answers;
    QStringList m_files;
};

} // namespace users
