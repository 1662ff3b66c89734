#pragma once
// While it lives, messages from code without windows (platform::ShowMessage)
// are dropped: for a test that expects some it does not look at, and that
// must still see the program's own boxes open (CPromptScript would answer
// those too).

#include "platform/MessageBox.h"

class QuietMessages
{
  public:
    QuietMessages() : m_previous(platform::SetMessageHandler([](const std::string&) {})) {}
    ~QuietMessages() { platform::SetMessageHandler(std::move(m_previous)); }
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;

  private:
    platform::MessageHandler m_previous;
};
