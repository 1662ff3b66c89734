#pragma once
// Messages to the user ("OK" boxes) from code that has no window of its own.
// The application installs a handler that shows a real message box; until then
// messages go to standard error, and tests install a recording handler.

#include <functional>
#include <string>

namespace platform
{

// Text is Windows-1252, as every text of the program.
using MessageHandler = std::function<void(const std::string& text)>;

void ShowMessage(const std::string& text);
// What ShowMessage does while no handler is installed: the text on standard error.
void PrintMessage(const std::string& text);

// Returns the handler that was installed before.
MessageHandler SetMessageHandler(MessageHandler handler);

} // namespace platform
