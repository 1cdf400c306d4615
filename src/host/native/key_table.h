// The keys pressed in the window as the PC's BIOS reports them: scan code (set 1) and character.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/platform.h"

namespace host {

// The BIOS's key for SDL's key `sym`; nullopt for a key a BIOS does not report.
std::optional<platform::Key> bios_key(const SDL_Keysym& sym);

}  // namespace host
