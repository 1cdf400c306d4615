// The demo's music layer: the player's banner and sound device line, the
// module, start and stop.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// Banner, sound device, the module loaded from "tortilla.xm" (or the host's
// --module file). A module that cannot be loaded ends the program through
// music_fatal.
void music_init();
// Plays the module from its beginning; sync_count rises as sync rows are heard.
void music_start();
void music_stop();
[[noreturn]] void music_fatal();

// "      ■ Sound device found: NAME Port-XXXXh IRQ-N DMA-N"
void print_sound_device(std::string_view name, std::uint16_t port, std::uint16_t irq,
                        std::uint16_t dma);

// Fewer sync commands than this and the show stops moving on at some scene.
inline constexpr std::uint32_t kSyncCommandsOfShow = 14;

}  // namespace core
