// The video engine: VESA detection, the mode list and its menu, the chosen mode's state,
// presentation and palettes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gfx/strips.h"
#include "gfx/types.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "video/convert.h"

namespace video {

// Fixed values of the program; the host's options pick them before the engine starts.
struct VideoSettings {
    std::uint16_t width = 320;
    std::uint16_t height = 200;
    std::array<std::uint8_t, 5> depths = {32, 24, 16, 15, 8};  // the first is the work depth
    std::uint8_t user_setup = 0xFF;  // 0xFF: the menu; anything else: auto_setup
    std::uint8_t bank_only = 0;      // 0xFF: auto_setup never takes a linear frame buffer
    std::uint8_t grayscale = 0;      // 0xFF: auto_setup gives 8-bit modes the grey palette
};

enum class AccessKind : std::uint8_t { kLinear = 0x00, kVga = 0x80, kBanked = 0xFF };

struct ModeEntry {
    std::uint8_t depth = 0;
    std::uint16_t mode_number = 0xFFFF;
    AccessKind access = AccessKind::kBanked;
    std::uint32_t frame_address = 0;
};

inline constexpr std::uint16_t kEndOfList = 0xFFFF;
inline constexpr std::uint16_t kVgaMode = 0x13;
inline constexpr std::uint16_t kLinearBit = 0x4000;
inline constexpr std::uint32_t kVgaMemory = 0xA0000;

// Five modes and the end marker. Modes found after the fifth are left out, so that the menu's
// one-digit choice always reaches every line.
struct ModeList {
    static constexpr int kCapacity = 5;
    std::array<ModeEntry, kCapacity + 1> slots{};
    int count = 0;

    bool append(const ModeEntry& entry) {
        if (count == kCapacity) return false;
        slots[count++] = entry;
        slots[count] = ModeEntry{};
        return true;
    }
    const ModeEntry& operator[](int i) const { return slots[i]; }
};

enum class PaletteKind { kRgb332, kGray };

struct ChosenMode {
    ModeEntry entry;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    PaletteKind palette = PaletteKind::kRgb332;
};

// 256 entries of red, green, blue, 6 bits each.
using Palette = std::array<std::uint8_t, 768>;

struct VideoState {
    std::uint16_t mode_number = 0;
    AccessKind access = AccessKind::kBanked;
    std::uint8_t display_depth = 0;
    std::uint16_t width = 0, height = 0;
    std::uint8_t display_bytes_per_pixel = 0;
    std::uint32_t pixel_count = 0;
    std::uint32_t display_bytes = 0;
    std::uint8_t work_depth = 0;
    std::uint8_t work_bytes_per_pixel = 0;
    std::uint32_t work_bytes = 0;
    gfx::ScreenBuffer* work_buffer = nullptr;  // lives in work_block
    platform::Block work_block;
    std::uint8_t* video_memory = nullptr;
    std::uint32_t frame_address = 0;
    PixelConverter converter = nullptr;
    std::uint32_t window_mask = 0;
    std::uint16_t current_bank = 0;
    platform::Region window_region;
    PaletteKind palette_kind = PaletteKind::kRgb332;
    Palette palette{};
};

// The console and keyboard as the engine uses them.
class Console {
  public:
    virtual ~Console() = default;
    virtual void print_text(const std::string& text) = 0;  // fixed texts, no '$'
    virtual void print_zstring(const char* text) = 0;
    virtual void print_decimal(std::uint16_t value) = 0;
    virtual void print_hex(std::uint16_t value) = 0;
    virtual void print_newline() = 0;
    // The character typed; 0 once input has ended.
    virtual std::uint8_t wait_key() = 0;
};

// Answers given in advance for the menu's three questions (1-based, as typed).
struct MenuAnswers {
    std::optional<int> mode;
    std::optional<int> access;   // 1 linear frame buffer, 2 banked
    std::optional<int> palette;  // 1 RGB 3:2:3, 2 grey
};

// One video engine and everything it owns.
struct Engine {
    Engine(platform::Machine& pc, Console& console, const VideoSettings& settings = {},
           const MenuAnswers& answers = {})
        : pc(pc), console(console), settings(settings), answers(answers) {}
    ~Engine() { platform::free_block(state.work_block); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    platform::Machine& pc;
    Console& console;
    VideoSettings settings;
    MenuAnswers answers;
    platform::ConventionalBlock controller_block;
    platform::ConventionalBlock mode_block;
    ModeList modes;
    ChosenMode chosen;
    VideoState state;
    // The threads a linear frame buffer's conversion may be spread over (nullptr: one).
    const gfx::Strips* strips = nullptr;
};

// The outcome of a set-up step: ok, or the error line's text and the process exit code.
struct Result {
    bool ok = true;
    std::string error;  // for the console line, without its blanks and square
    int exit_code = 1;
    static Result failure(std::string text, int code = 1) { return {false, std::move(text), code}; }
};

// The set-up steps, in the order video_init runs them.
Result detect_vesa(Engine& engine);
Result search_modes(Engine& engine);
Result user_setup(Engine& engine);
Result auto_setup(Engine& engine);
void apply_mode(Engine& engine);
Result allocate_work_buffer(Engine& engine);
// The whole start-up: banner, steps, the chosen mode worked out and the work buffer allocated.
Result video_init(Engine& engine);
void video_set_mode(Engine& engine);
void video_restore(Engine& engine);

// Chooses from a mode list by the depth preference; nullopt when no entry has any of the depths.
std::optional<ChosenMode> choose_automatically(const VideoSettings& settings, const ModeList& list);

// Presentation.
void set_bank(Engine& engine, std::uint16_t bank);
void setup_banked_window(Engine& engine);
void video_present(Engine& engine);
// Runs `converter` into a banked window: starting at offset 0 of the current bank, the next bank
// is selected each time the output crosses the window's end. The host has no segment-limit fault to
// catch a write past the window, so this output path checks the window's end itself.
void write_banked(Engine& engine, const std::uint8_t* source, std::uint32_t pixel_count);

// Palettes.
void build_rgb332_palette(Palette& palette);
void build_gray_palette(Palette& palette);
void load_palette(platform::Machine& pc, const Palette& palette);

// Returns at the end of a vertical retrace.
void wait_retrace(platform::Machine& pc);

// The engine's console on the platform's: its lines, and keys taken one at a time (each read
// empties the type-ahead, so nothing typed ahead answers the next question).
class PlatformConsole final : public Console {
  public:
    PlatformConsole(platform::Console& console, platform::Keyboard& keyboard)
        : console_(console), keyboard_(keyboard) {}
    void print_text(const std::string& text) override { console_.print_text(text); }
    void print_zstring(const char* text) override { console_.print_zstring(text); }
    void print_decimal(std::uint16_t value) override { console_.print_decimal(value); }
    void print_hex(std::uint16_t value) override { console_.print_hex(value); }
    void print_newline() override { console_.print_newline(); }
    std::uint8_t wait_key() override;

  private:
    platform::Console& console_;
    platform::Keyboard& keyboard_;
};

// The frame every scene draws into (valid between video_init and video_restore).
inline gfx::ScreenBuffer* frame(Engine& engine) {
    return engine.state.work_buffer;
}

}  // namespace video
