#pragma once
// The one way the program asks and tells: OK boxes, Yes/No questions with the
// stop icon, and the file-open and folder dialogs. Safe to call from a worker
// thread: the box opens on the user-interface thread and the worker waits for
// the answer.
// Code without windows uses platform::ShowMessage (MessageBox.h), which comes
// here once InstallMessageBoxHandler has run. A test answers the prompts in
// advance with CPromptScript.

#include "platform/MessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform
{

// An OK box with the information icon.
void Tell(QWidget* parent, const QString& text);
// Yes and No with the stop icon; true for Yes. Enter answers Yes, or No
// when `yesByDefault` is false.
bool Ask(QWidget* parent, const QString& text, bool yesByDefault = true);
// A question with the question icon and a button for each of `choices`, in
// that order, and "Avbryt"; the index of the choice, or -1 for Avbryt.
int Choose(QWidget* parent, const QString& text, const QStringList& choices);
// The file-open dialog; empty when cancelled.
QString ChooseFile(QWidget* parent, const QString& title, const QString& filters);
// The folder dialog, starting in the user's home folder; empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title);
// The file-open dialog for a user's picture: bitmaps, and the photo formats
// that are converted to a bitmap when chosen.
QString ChoosePictureFile(QWidget* parent);

// Routes platform::ShowMessage to Tell, with the active window as parent.
void InstallMessageBoxHandler();

// While one exists, prompts take their answers from it instead of opening, and
// it records what was said, ShowMessage's texts among them. A prompt with no
// answer queued answers No or cancel and is counted as unexpected. It is
// filled and read on the user-interface thread; prompts from workers reach it
// there.
class CPromptScript
{
  public:
    CPromptScript();
    ~CPromptScript();
    CPromptScript(const CPromptScript&) = delete;
    CPromptScript& operator=(const CPromptScript&) = delete;

    void AnswerNextQuestion(bool yes) { m_answers << yes; }
    // For Choose: the index of the choice, or -1 for Avbryt.
    void ChooseNext(int choice) { m_choices << choice; }
    void ChooseNextFile(const QString& path) { m_files << path; }
    void ChooseNextFolder(const QString& path) { m_folders << path; }

    QStringList told;              // texts of the OK boxes
    QStringList asked;             // texts of the questions, Choose's among them
    QList<bool> askedYesByDefault; // for each Ask, whether Enter would have answered Yes
    QList<QStringList> offered;    // the choices of each Choose, in order
    int fileDialogs = 0;
    int folderDialogs = 0;
    int unexpected = 0; // prompts that found no answer queued

  private:
    friend bool Ask(QWidget*, const QString&, bool);
    friend int Choose(QWidget*, const QString&, const QStringList&);
    friend QString ChooseFile(QWidget*, const QString&, const QString&);
    friend QString ChooseFolder(QWidget*, const QString&);
    QList<bool> m_answers;
    QList<int> m_choices;
    QStringList m_files;
    QStringList m_folders;
    CPromptScript* m_pPrevious; // the script this one stands in for until it goes
    MessageHandler m_previousHandler;
};

} // namespace platform
