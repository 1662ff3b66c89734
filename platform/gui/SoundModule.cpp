#include "platform/gui/SoundModule.h"

#include "platform/ProgramFolders.h"
#include "platform/gui/Text.h"

#include <QCoreApplication>
#include <QLibrary>

namespace platform
{

namespace
{

// The module's function `name`, or null. The module is opened once and stays
// open for the rest of the program: objects it made may live until the end.
QFunctionPointer FindInModule(const char* name)
{
    // Beside the program, or in an installed copy's own library folder.
    static QLibrary module(RunFolders().modules.empty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/vimlo_sound")
                               : FromFilePath(RunFolders().modules) + QStringLiteral("vimlo_sound"));
    static const bool opened = module.load();
    return opened ? module.resolve(name) : nullptr;
}

} // namespace

std::unique_ptr<CSoundPlayer> MakeModuleSoundPlayer()
{
    auto make = reinterpret_cast<decltype(&VimloMakeSoundPlayer)>(FindInModule("VimloMakeSoundPlayer"));
    return std::unique_ptr<CSoundPlayer>(make != nullptr ? make() : nullptr);
}

std::unique_ptr<CSpeechAudioOut> MakeModuleSpeechOut()
{
    auto make = reinterpret_cast<decltype(&VimloMakeSpeechOut)>(FindInModule("VimloMakeSpeechOut"));
    return std::unique_ptr<CSpeechAudioOut>(make != nullptr ? make() : nullptr);
}

} // namespace platform
