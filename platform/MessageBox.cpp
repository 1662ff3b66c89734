#include "platform/MessageBox.h"

#include "platform/Windows1252.h"

#include <cstdio>
#include <mutex>

namespace platform
{

namespace
{

std::mutex handlerMutex;
MessageHandler handler;

} // namespace

void ShowMessage(const std::string& text)
{
    MessageHandler current;
    {
        std::lock_guard lock(handlerMutex);
        current = handler;
    }
    if (current)
        current(text);
    else
        PrintMessage(text);
}

void PrintMessage(const std::string& text)
{
    std::fprintf(stderr, "%s\n", Cp1252ToUtf8(text).c_str());
}

MessageHandler SetMessageHandler(MessageHandler newHandler)
{
    std::lock_guard lock(handlerMutex);
    std::swap(handler, newHandler);
    return newHandler;
}

} // namespace platform
