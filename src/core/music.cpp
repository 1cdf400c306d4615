// The demo's music layer: the player's banner and sound device line, the
// module, start and stop.
#include "core/music.h"

#include <memory>
#include <string>

#include "core/platform.h"
#include "core/sync_count.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/options.h"

namespace core {

namespace {

// The program's one player, from music_init to the end of the process.
std::unique_ptr<host::MusicPlayer> player;

}  // namespace

void print_sound_device(std::string_view name, std::uint16_t port, std::uint16_t irq,
                        std::uint16_t dma) {
    print_text("      \xFE Sound device found: ");
    print_text(name);
    print_text(" Port-");
    print_hex(port);
    print_text(" IRQ-");
    print_decimal(irq);
    print_text(" DMA-");
    print_decimal(dma);
    print_newline();
}

void music_init() {
    const host::Options& options = host::options();
    print_text("    \xFE XM player: libxmp " + host::player_version() + "\r\n");

    player = std::make_unique<host::MusicPlayer>();
    // Headless runs are on virtual time and never touch the sound device.
    const std::string device = player->open(!options.nosound && !options.headless,
                                            options.headless ? &host::clock() : nullptr);
    // A host's device has no port, interrupt or DMA channel of its own.
    print_sound_device(device, 0, 0, 0);
    if (!options.wav_file.empty() && !player->write_wav(options.wav_file))
        fatal_exit("    \xFE Cannot write " + options.wav_file + "\r\n");

    std::span<const std::uint8_t> module;
    std::vector<std::uint8_t> own_module;
    if (options.module_file.empty()) {
        module = load_file("tortilla.xm");
    } else {
        // A path of the user's own, not a name in the data folder.
        auto bytes = host::read_module_file(options.module_file);
        if (!bytes) fatal_exit("    \xFE File Not Found : " + options.module_file + "\r\n");
        own_module = std::move(*bytes);
        module = own_module;
    }
    if (!player->load(module)) music_fatal();

    const std::uint32_t syncs = player->sync_map().syncs_in_order_list();
    if (syncs < kSyncCommandsOfShow)
        print_text("    \xFE Warning: the module carries " + std::to_string(syncs) +
                   " sync commands of the " + std::to_string(kSyncCommandsOfShow) +
                   " the show follows\r\n");
}

void music_start() {
    if (!player || !player->start(sync_count)) music_fatal();
}

void music_stop() {
    if (player) player->stop();
}

void music_fatal() {
    fatal_exit("    \xFE Module ERROR!!!\r\n");
}

}  // namespace core
