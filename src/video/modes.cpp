// Mode discovery and selection: the VESA BIOS asked through real-mode calls, the mode menu, and the
// chosen mode's set-up.
#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>

#include "base/little_endian.h"
#include "video/video.h"

namespace video {

namespace {

// A far pointer stored offset first, segment second, as an offset into the real-mode space.
std::uint32_t far_address(const std::uint8_t* p) {
    return std::uint32_t(base::load_le16(p + 2)) * 16 + base::load_le16(p);
}

void step_line(Console& c, const char* text) {
    c.print_text("      \xFE ");
    c.print_text(text);
    c.print_newline();
}

Result error_line(const char* text) {
    return Result::failure(text);
}

void print_char(Console& c, char ch) {
    c.print_text(std::string(1, ch));
}

// Fixed lines, each with its line end.
void print_lines(Console& c, std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
        c.print_text(line);
        c.print_newline();
    }
}

// A mode's size as WIDTHxHEIGHTxDEPTH.
void print_size(Console& c, std::uint16_t width, std::uint16_t height, std::uint16_t depth) {
    c.print_decimal(width);
    c.print_text("x");
    c.print_decimal(height);
    c.print_text("x");
    c.print_decimal(depth);
}

// Waits for a key from '1' to last; an answer given in advance is taken as that key. Returns 0
// when input ends first.
char ask(Console& c, const std::optional<int>& answer, char last) {
    if (answer && *answer >= 1 && '0' + *answer <= last) return char('0' + *answer);
    for (;;) {
        const std::uint8_t key = c.wait_key();
        if (key == 0) return 0;
        if (key >= '1' && key <= last) return char(key);
    }
}

// The answer to a prompt, echoed with its line end: the answer given in advance, else a key, else
// (input has ended) `fallback`. Without a fallback the line is ended and 0 returned.
char prompt(Console& c, const char* text, const std::optional<int>& answer, char last,
            char fallback = 0) {
    c.print_text(text);
    char key = ask(c, answer, last);
    if (!key) key = fallback;
    if (key) print_char(c, key);
    c.print_newline();
    return key;
}

// The automatic choice's preferences. They also answer the menu's later questions once input has
// ended, so that a mode already chosen (typed or given in advance) is kept.
bool prefers_linear(const VideoSettings& s) {
    return s.bank_only != 0xFF;
}
PaletteKind preferred_palette(const VideoSettings& s) {
    return s.grayscale == 0xFF ? PaletteKind::kGray : PaletteKind::kRgb332;
}

Result fall_back_to_auto(Engine& engine) {
    step_line(engine.console, "Auto setup...");
    return auto_setup(engine);
}

}  // namespace

Result detect_vesa(Engine& engine) {
    Console& c = engine.console;
    std::uint8_t* block = engine.controller_block.address;
    if (!block) return error_line("GRM.error! vesa not found.");
    platform::RealModeRegisters regs;
    regs.eax = 0x4F00;
    regs.es = engine.controller_block.segment;
    regs.edi = 0;
    engine.pc.real_mode_interrupt(0x10, regs);
    if (regs.ah() != 0) return error_line("GRM.error! vesa not found.");

    const std::uint16_t version = base::load_le16(block + 4);
    c.print_text("       - Vesa: ");
    c.print_text(std::string(reinterpret_cast<const char*>(block), 4));
    c.print_text(" ");
    print_char(c, char('0' + (version >> 8)));
    c.print_text(".");
    print_char(c, char('0' + (version & 0xFF)));
    c.print_newline();

    // The OEM string is read up to its zero, but never past the end of the real-mode space nor
    // beyond 255 characters, so a string that lacks its zero cannot run on through memory.
    const std::uint32_t oem = far_address(block + 6);
    std::string name;
    const std::uint8_t* low = engine.pc.conventional_base();
    for (std::uint32_t a = oem;
         a < platform::Machine::kLowMemoryBytes && low[a] && name.size() < 255; ++a)
        name.push_back(char(low[a]));
    c.print_text("       - Card: ");
    c.print_zstring(name.c_str());
    c.print_text(" ");
    c.print_decimal(std::uint16_t(base::load_le16(block + 18) * 64));
    c.print_text("Kb");
    c.print_newline();
    return {};
}

Result search_modes(Engine& engine) {
    const std::uint16_t w = engine.settings.width, h = engine.settings.height;
    ModeList& list = engine.modes;
    list = ModeList{};
    if (w == 320 && h == 200) list.append({8, kVgaMode, AccessKind::kVga, kVgaMemory});

    const std::uint8_t* low = engine.pc.conventional_base();
    std::uint8_t* info = engine.mode_block.address;
    std::uint32_t a = far_address(engine.controller_block.address + 14);
    for (; info && a + 1 < platform::Machine::kLowMemoryBytes; a += 2) {
        const std::uint16_t number = base::load_le16(low + a);
        if (number == kEndOfList) break;
        platform::RealModeRegisters regs;
        regs.eax = 0x4F01;
        regs.ecx = number;
        regs.es = engine.mode_block.segment;
        regs.edi = 0;
        engine.pc.real_mode_interrupt(0x10, regs);  // status not checked
        if (base::load_le16(info + 18) != w || base::load_le16(info + 20) != h) continue;
        list.append({info[25], number, (info[0] & 0x80) ? AccessKind::kLinear : AccessKind::kBanked,
                     base::load_le32(info + 40)});
    }
    if (list.count == 0) return error_line("GRM.error! mode not found.");
    return {};
}

Result user_setup(Engine& engine) {
    Console& c = engine.console;
    const ModeList& list = engine.modes;
    const VideoSettings& s = engine.settings;
    const MenuAnswers& a = engine.answers;
    // The command line already refuses numbers no menu can show; a card that lists fewer modes
    // than five is known only now, and its refusal comes before the menu, like the parser's.
    if (a.mode && (*a.mode < 1 || *a.mode > list.count))
        return Result::failure("bad value for --mode: '" + std::to_string(*a.mode) + "' (1 to " +
                                   std::to_string(list.count) + " on this card)",
                               2);
    c.print_text("       - Passed mode list:");
    c.print_newline();
    for (int i = 0; i < list.count; ++i) {
        const ModeEntry& e = list[i];
        c.print_text("         ");
        c.print_decimal(std::uint16_t(i + 1));
        c.print_text(". ");
        print_size(c, s.width, s.height, e.depth);
        c.print_text(" ");
        c.print_hex(e.mode_number);
        if (e.mode_number == kVgaMode) c.print_text(" (VGA)");
        if (e.access == AccessKind::kLinear) c.print_text(" LFB avalible");
        if (e.depth == s.depths[0]) c.print_text("  (tHE bEST !!!)");
        c.print_newline();
    }
    // Input ending here leaves every question open (answers given in advance for the later ones
    // are the automatic choice's preferences too): the whole choice is the automatic one.
    const char key = prompt(c, "          Select mode: ", a.mode, char('0' + list.count));
    if (!key) return fall_back_to_auto(engine);

    ChosenMode& chosen = engine.chosen;
    chosen = ChosenMode{list[key - '1'], s.width, s.height, PaletteKind::kRgb332};
    if (chosen.entry.access == AccessKind::kLinear) {
        print_lines(
            c, {"       - LFB/Bank switching", "         1. LFB", "         2. Bank Switching"});
        const char answer =
            prompt(c, "          Select: ", a.access, '2', prefers_linear(s) ? '1' : '2');
        chosen.entry.access = answer == '1' ? AccessKind::kLinear : AccessKind::kBanked;
    }
    if (chosen.entry.depth == 8) {
        print_lines(c, {"       - Select pallete for 8bpp mode", "         1. RGB (3:2:3)",
                        "         2. Grayscale"});
        const char fallback = preferred_palette(s) == PaletteKind::kGray ? '2' : '1';
        const char answer = prompt(c, "          Select: ", a.palette, '2', fallback);
        chosen.palette = answer == '1' ? PaletteKind::kRgb332 : PaletteKind::kGray;
    }
    return {};
}

std::optional<ChosenMode> choose_automatically(const VideoSettings& settings,
                                               const ModeList& list) {
    for (std::uint8_t depth : settings.depths) {
        for (int i = 0; i < list.count; ++i) {
            const ModeEntry& e = list[i];
            if (e.depth != depth) continue;
            ChosenMode chosen{e, settings.width, settings.height, PaletteKind::kRgb332};
            const bool linear = prefers_linear(settings) && e.access == AccessKind::kLinear;
            chosen.entry.access = linear ? AccessKind::kLinear : AccessKind::kBanked;
            chosen.palette = preferred_palette(settings);
            return chosen;
        }
    }
    return std::nullopt;
}

Result auto_setup(Engine& engine) {
    const std::optional<ChosenMode> chosen = choose_automatically(engine.settings, engine.modes);
    if (!chosen) return error_line("GRM.error! mode not found.");
    engine.chosen = *chosen;
    return {};
}

void apply_mode(Engine& engine) {
    const ChosenMode& m = engine.chosen;
    VideoState& s = engine.state;
    s.width = m.width;
    s.height = m.height;
    s.display_depth = m.entry.depth;
    s.frame_address = m.entry.frame_address;
    // The first megabyte is part of the program's address space; a linear frame buffer is
    // mapped once the work buffer exists.
    s.video_memory = s.frame_address < platform::Machine::kLowMemoryBytes
                         ? engine.pc.conventional_base() + s.frame_address
                         : nullptr;
    s.access = m.entry.access;
    s.mode_number =
        std::uint16_t(m.entry.mode_number | (s.access == AccessKind::kLinear ? kLinearBit : 0));
    s.pixel_count = std::uint32_t(s.width) * s.height;
    s.display_bytes_per_pixel = std::uint8_t((s.display_depth + 1) / 8);
    s.display_bytes = s.pixel_count * s.display_bytes_per_pixel;
    s.work_depth = engine.settings.depths[0];
    s.work_bytes_per_pixel = std::uint8_t((s.work_depth + 1) / 8);
    s.work_bytes = s.pixel_count * s.work_bytes_per_pixel;
    if (s.access == AccessKind::kBanked) setup_banked_window(engine);
    s.converter = select_converter(s.work_depth, s.display_depth);
    s.palette_kind = m.palette;
    if (s.display_depth == 8) {
        if (m.palette == PaletteKind::kGray)
            build_gray_palette(s.palette);
        else
            build_rgb332_palette(s.palette);
    }

    Console& c = engine.console;
    c.print_text("       - Using mode: ");
    c.print_hex(s.mode_number);
    c.print_text(" ");
    print_size(c, s.width, s.height, s.display_depth);
    c.print_text("bpp");
    if (s.access == AccessKind::kLinear) c.print_text(" with Linear Frame Buffer");
    c.print_newline();
}

Result allocate_work_buffer(Engine& engine) {
    VideoState& s = engine.state;
    // The frame is the one ScreenBuffer every renderer draws into; it starts zero-filled.
    if (s.work_bytes != sizeof(gfx::ScreenBuffer)) return error_line("GRM.error! memory error.");
    s.work_block = platform::alloc_block(s.work_bytes);
    if (!s.work_block.data) return error_line("GRM.error! memory error.");
    s.work_buffer = new (s.work_block.data) gfx::ScreenBuffer();  // zero-filled
    if (s.access == AccessKind::kLinear)
        s.video_memory = engine.pc.map_physical(s.frame_address, s.display_bytes);
    return {};
}

Result video_init(Engine& engine) {
    Console& c = engine.console;
    c.print_text("    \xFE GRM 2.0 (vesa engine) by Grom of Ve'Nor");
    c.print_newline();
    step_line(c, "Vesa init...");
    engine.controller_block = engine.pc.alloc_conventional(256);
    engine.mode_block = engine.pc.alloc_conventional(256);
    if (Result r = detect_vesa(engine); !r.ok) return r;
    step_line(c, "Modes searching...");
    if (Result r = search_modes(engine); !r.ok) return r;
    if (engine.settings.user_setup == 0xFF) {
        step_line(c, "User setup...");
        if (Result r = user_setup(engine); !r.ok) return r;
    } else {
        step_line(c, "Auto setup...");
        if (Result r = auto_setup(engine); !r.ok) return r;
    }
    apply_mode(engine);
    return allocate_work_buffer(engine);
}

void video_set_mode(Engine& engine) {
    VideoState& s = engine.state;
    platform::RealModeRegisters regs;
    if (s.mode_number == kVgaMode) {
        regs.eax = 0x0013;
    } else {
        regs.eax = 0x4F02;
        regs.ebx = s.mode_number;
    }
    engine.pc.real_mode_interrupt(0x10, regs);  // the result is not checked
    if (s.display_depth == 8) load_palette(engine.pc, s.palette);
}

void video_restore(Engine& engine) {
    VideoState& s = engine.state;
    if (s.access == AccessKind::kLinear && s.video_memory) {
        engine.pc.unmap_physical(s.video_memory);
        s.video_memory = nullptr;
    }
    platform::free_block(s.work_block);
    s.work_buffer = nullptr;
    // Banked output checks the window's end itself (write_banked): no fault handler was
    // installed, so there is none to put back.
    platform::RealModeRegisters regs;
    regs.eax = 0x0003;
    engine.pc.real_mode_interrupt(0x10, regs);
}

}  // namespace video
