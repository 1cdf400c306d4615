// The demo's music layer: the player's banner and sound device line, the module, start and stop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace core {

// Banner, sound device, the module loaded from "tortilla.xm" or, when `module_file` is not
// empty, from that path of the user's. A module that cannot be loaded ends the program through
// music_fatal.
void music_init(platform::Platform& platform, const std::string& module_file);
// Plays the module from its beginning; sync_count rises as sync rows are heard.
void music_start(platform::Platform& platform);
// Empty, or (for the console) what the music's output failed at while it played.
std::string music_stop(platform::Platform& platform);
[[noreturn]] void music_fatal(platform::Console& console);

// "      ■ Sound device found: NAME Port-XXXXh IRQ-N DMA-N"
void print_sound_device(platform::Console& console, std::string_view name, std::uint16_t port,
                        std::uint16_t irq, std::uint16_t dma);

// Fewer sync commands than this and the show stops moving on at some scene.
inline constexpr std::uint32_t kSyncCommandsOfShow = 14;

}  // namespace core
