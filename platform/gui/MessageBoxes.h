#pragma once
// Message boxes as the program shows them: OK only, or Yes and No with the
// stop icon. Safe to call from a worker thread: the box opens on the
// user-interface thread and the worker waits for the answer.

#include <QString>

class QWidget;

namespace platform
{

void MessageBoxOk(const QString& text, QWidget* parent = nullptr);
// True for Yes.
bool MessageBoxYesNo(const QString& text, QWidget* parent = nullptr);

// Routes platform::ShowMessage (used by code without windows) to MessageBoxOk.
void InstallMessageBoxHandler();

} // namespace platform
