// The virtual video card: a VESA BIOS, video memory with a banked window and a linear frame buffer,
// a 6-bit DAC and a 70 Hz display.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/machine/zeroed_bytes.h"
#include "platform/platform.h"

namespace host {

class Clock;

// One display mode the card's BIOS offers.
struct CardMode {
    std::uint16_t number = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;
};

// What kind of card to build (--card).
struct CardProfile {
    bool has_vesa = true;
    std::uint8_t version_major = 2;
    std::uint8_t version_minor = 0;
    bool linear_frame_buffer = true;
    std::uint16_t memory_kb = 4096;
    std::uint16_t window_kb = 64;
    std::string oem = "Sunrise Virtual VGA";
    std::vector<CardMode> modes;
};

// vbe2, vbe12, novesa or many; an unknown name gives vbe2.
CardProfile card_profile(const std::string& name);
// Whether `name` is one of those four (what --card and the page's card= take).
bool is_card_name(const std::string& name);

// A picture as the monitor sees it: blue, green, red, 0 per pixel, rows of width x 4 bytes.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgrx;
};

class VesaCard {
  public:
    // The card's window lies at physical 0xA0000 of the real-mode address space `low_memory`
    // (at least 1 MB), its BIOS data at 0xC0000; its display runs on `clock`.
    VesaCard(const CardProfile& profile, std::uint8_t* low_memory, Clock& clock);

    // Physical address of the linear frame buffer (where the card reports it).
    static constexpr std::uint32_t kLinearBase = 0xE0000000u;
    static constexpr std::uint32_t kWindowBase = 0xA0000u;
    static constexpr std::uint32_t kRomBase = 0xC0000u;

    // int 0x10: AH = 0 (set mode) and the VESA functions AX = 4F00, 4F01, 4F02, 4F05.
    void video_interrupt(platform::RealModeRegisters& regs);

    // Port 0x3C8/0x3C9 writes program the DAC; 0x3DA reads give the retrace state.
    void port_out(std::uint16_t port, std::uint8_t value);
    std::uint8_t port_in(std::uint16_t port);

    // The linear frame buffer seen from the program (nullptr if the card has none).
    std::uint8_t* linear_frame_buffer();
    std::uint32_t memory_bytes() const { return std::uint32_t(vram_.size()); }
    // The program may write the linear frame buffer's first `bytes` from now on (it has mapped
    // them): a mode set clears at least those.
    void note_mapped(std::uint32_t bytes);

    Clock& clock() { return clock_; }

    // The current mode: 3 is text; otherwise the mode number without its 0x4000 / 0x8000 bits.
    std::uint16_t mode() const { return mode_; }
    bool graphics() const { return mode_ != 3; }
    bool uses_linear() const { return linear_; }
    // Each window position set through 4F05 since the last mode set, in order.
    const std::vector<std::uint16_t>& bank_log() const { return bank_log_; }
    void clear_bank_log() { bank_log_.clear(); }
    // Entry i of the DAC: red, green, blue, 6 bits each.
    std::array<std::uint8_t, 3> dac(int index) const;
    // The visible picture in the current mode (empty in text mode); read_picture reuses the
    // buffer it is given.
    Picture visible_picture();
    void read_picture(Picture& picture);
    // Video memory from its start, with the window's contents put back first.
    const std::uint8_t* video_memory();

    // The display's frames of platform::kTickPeriod begin (its retraces end) at the clock counts
    // origin + k x kTickPeriod; origin 0 until told otherwise. Real-time play puts them on the
    // tick timer's calls: a frame that waits for the retrace then reads the tick that retrace
    // brings, however late its thread wakes (up to a frame), instead of racing the timer.
    void set_display_origin(std::uint64_t origin);
    // True while the 70 Hz display is in its vertical retrace at PIT time t.
    bool in_retrace(std::uint64_t t) const;
    // The retrace: the last kRetraceCounts of every display frame of platform::kTickPeriod.
    static constexpr std::uint32_t kRetraceCounts = 1024;
    // The end of the retrace the last retrace wait saw end (the start of the display frame it
    // returned in), whenever the reading thread woke: the moment the frame the show ended there
    // belongs to.
    std::uint64_t last_retrace_end() const { return last_retrace_end_; }

  private:
    void set_mode(std::uint16_t number, bool linear);
    void controller_info(std::uint8_t* block);
    bool mode_info(std::uint16_t number, std::uint8_t* block);
    const CardMode* find_mode(std::uint16_t number) const;
    void flush_window();
    void load_window();
    bool windowed() const;
    std::uint32_t window_bytes() const;

    CardProfile profile_;
    std::uint8_t* low_memory_;
    Clock& clock_;
    ZeroedBytes vram_;
    // Video memory past this was never written (through a mapping or the window) and is still
    // zero: a mode set, which clears video memory, need not touch it.
    std::uint64_t written_end_ = 0;
    std::uint16_t mode_ = 3;
    bool linear_ = false;
    CardMode current_{};
    std::uint16_t bank_ = 0;
    std::vector<std::uint16_t> bank_log_;
    std::array<std::uint8_t, 768> dac_{};
    std::uint8_t dac_index_ = 0;
    int dac_component_ = 0;
    bool last_status_retrace_ = false;
    std::uint64_t origin_ = 0;  // below kTickPeriod
    std::uint64_t last_retrace_end_ = 0;
};

}  // namespace host
