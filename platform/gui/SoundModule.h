#pragma once
// The desktop's sound output is built apart, as the module "libvimlo_sound.so"
// in the program folder, and opened at the first sound: Qt's multimedia
// libraries, and the sound system's libraries under them, are then not loaded
// at the start of the program.

#include "platform/gui/PcmPlayer.h"
#include "platform/gui/Sound.h"

#include <memory>

// What the module hands out; each call makes a new object, owned by the caller.
extern "C" platform::CSoundPlayer* VimloMakeSoundPlayer();
extern "C" platform::CSpeechAudioOut* VimloMakeSpeechOut();

namespace platform
{

// The module's players; null when the module cannot be opened (there is no sound then).
std::unique_ptr<CSoundPlayer> MakeModuleSoundPlayer();
std::unique_ptr<CSpeechAudioOut> MakeModuleSpeechOut();

} // namespace platform
