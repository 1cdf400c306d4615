// The demo's music layer: the player's banner and sound device line, the module, start and stop.
#include "core/music.h"

#include <vector>

#include "core/files.h"
#include "core/sync_count.h"

namespace core {

void print_sound_device(platform::Console& c, std::string_view name, std::uint16_t port,
                        std::uint16_t irq, std::uint16_t dma) {
    c.print_text("      \xFE Sound device found: ");
    c.print_text(name);
    c.print_text(" Port-");
    c.print_hex(port);
    c.print_text(" IRQ-");
    c.print_decimal(irq);
    c.print_text(" DMA-");
    c.print_decimal(dma);
    c.print_newline();
}

void music_init(platform::Platform& p, const std::string& module_file) {
    platform::Console& c = p.console;
    c.print_text("    \xFE XM player: " + p.music.version() + "\r\n");

    // The module is read before the output is chosen, so that an output file can be told from
    // it; what is wrong with the module is said after the sound device line. A path of the
    // user's own is not a name in the data folder.
    constexpr const char* kModuleName = "tortilla.xm";
    platform::FileRead read = module_file.empty()
                                  ? p.files.read_data_file(kModuleName, kModuleFile.max_bytes)
                                  : p.files.read_user_file(module_file, kModuleFile.max_bytes);

    const platform::MusicPlayer::Output output = p.music.open();
    // A host's device has no port, interrupt or DMA channel of its own.
    print_sound_device(c, output.device, 0, 0, 0);
    if (!output.failure.empty()) platform::fatal_exit(c, "    \xFE " + output.failure + "\r\n");

    const std::vector<std::uint8_t> module =
        module_file.empty() ? data_file_bytes(p, kModuleName, read, kModuleFile)
                            : user_file_bytes(c, module_file, read, kModuleFile);
    if (!p.music.load(module, nullptr)) music_fatal(c);

    // A file cut short loads and plays, silent where its instruments or samples are missing.
    const platform::MusicPlayer::Contents parts = p.music.contents();
    if (parts.instruments_whole < parts.instruments_declared)
        c.print_text("    \xFE Warning: the module is cut short: " +
                     std::to_string(parts.instruments_whole) + " of its " +
                     std::to_string(parts.instruments_declared) + " instruments are whole\r\n");
    if (parts.samples_whole < parts.samples_declared)
        c.print_text(
            "    \xFE Warning: the module is cut short: " + std::to_string(parts.samples_whole) +
            " of the " + std::to_string(parts.samples_declared) +
            " samples of the instruments it holds are whole\r\n");

    const std::uint32_t syncs = p.music.sync_commands();
    if (syncs < kSyncCommandsOfShow)
        c.print_text("    \xFE Warning: the module carries " + std::to_string(syncs) +
                     " sync commands of the " + std::to_string(kSyncCommandsOfShow) +
                     " the show follows\r\n");
}

void music_start(platform::Platform& p) {
    if (!p.music.start(sync_count)) music_fatal(p.console);
}

std::string music_stop(platform::Platform& p) {
    p.music.stop();
    return p.music.output_failure();
}

void music_fatal(platform::Console& console) {
    platform::fatal_exit(console, "    \xFE Module ERROR!!!\r\n");
}

}  // namespace core
