// libFuzzer entry for the font as the start-up uses it: the file loaded as fnt_a.bmp, refused
// unless its glyphs fit where the texts go, then both texts written into their textures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "core/pictures.h"
#include "core/texts.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace {

// The platform of one input: every data file is the input; the rest is never reached.
class Silent final : public platform::Console {
  public:
    void write(std::string_view) override {}
    void flush() override {}
};

class InputFile final : public platform::Files {
  public:
    std::span<const std::uint8_t> input;
    platform::FileRead read_data_file(std::string_view name, std::uint64_t max_bytes) override {
        platform::FileRead read;
        read.path = std::string(name);
        if (input.size() > max_bytes) {
            read.status = platform::FileRead::Status::kTooLarge;
            read.size = input.size();
        } else {
            read.bytes.assign(input.begin(), input.end());
        }
        return read;
    }
    void report_missing_data_folder() override {}
    platform::FileRead read_user_file(const std::string& path, std::uint64_t max_bytes) override {
        return read_data_file(path, max_bytes);
    }
};

class NoKeys final : public platform::Keyboard {
  public:
    std::optional<platform::Key> peek_key() override { return std::nullopt; }
    platform::Key wait_key() override { return {}; }
    void flush_keys() override {}
    bool input_ended() override { return true; }
    void set_show_running(bool) override {}
};

class NoTimer final : public platform::Timer {
  public:
    bool add_callback(platform::TimerCallback, std::uint32_t) override { return false; }
    void remove_callback(platform::TimerCallback) override {}
};

class NoMachine final : public platform::Machine {
  public:
    std::uint8_t* conventional_base() override { return nullptr; }
    platform::ConventionalBlock alloc_conventional(std::uint32_t) override { return {}; }
    void real_mode_interrupt(std::uint8_t, platform::RealModeRegisters&) override {}
    std::uint8_t* map_physical(std::uint32_t, std::uint32_t) override { return nullptr; }
    void unmap_physical(std::uint8_t*) override {}
    platform::Region make_region(std::uint32_t, std::uint32_t) override { return {}; }
    std::uint8_t port_in(std::uint16_t) override { return 0; }
    void port_out(std::uint16_t, std::uint8_t) override {}
};

class NoMusic final : public platform::MusicPlayer {
  public:
    std::string version() override { return {}; }
    Output open() override { return {}; }
    bool load(std::span<const std::uint8_t>, std::string*) override { return false; }
    std::uint32_t sync_commands() override { return 0; }
    Contents contents() override { return {}; }
    bool start(std::atomic<std::uint32_t>&) override { return false; }
    void stop() override {}
    std::string output_failure() override { return {}; }
    platform::SongPosition position() override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Silent console;
    InputFile files;
    files.input = {data, size};
    NoKeys keys;
    NoTimer timer;
    NoMachine machine;
    NoMusic music;
    platform::Platform p{console, files, keys, timer, machine, music};

    const core::GlyphRoom room = core::text_glyph_room();
    formats::BmpColours colours;
    try {
        const gfx::Font font = core::load_font(p, "fnt_a.bmp", gfx::kFontAlphabet, room, colours);
        if (font.glyph_width < 1 || font.glyph_width > room.width || font.glyph_height < 1 ||
            font.glyph_height > room.height)
            std::abort();  // a font the texts have no room for was let through
        // Textures of their own on the heap, so that a write past one is caught.
        auto title = std::make_unique<gfx::Texture>();
        auto cloud = std::make_unique<gfx::Texture>();
        core::write_placed_text(font, core::kTitleText, *title);
        core::write_placed_text(font, core::kCloudText, *cloud);
    } catch (const platform::Exit&) {
        // Refused, with its console line.
    }
    if (platform::live_blocks() != 0) std::abort();  // the file's block is given back
    return 0;
}
