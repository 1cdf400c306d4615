// The PC the demo runs on, as the host provides it: real-mode interrupt calls, conventional memory,
// physical mapping and I/O ports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/clock.h"
#include "host/vesa_card.h"

namespace host {

// Registers of a real-mode interrupt call; real mode sees the low 16 bits of each.
struct RealModeRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
    std::uint16_t ds = 0, es = 0;
    std::uint16_t flags = 0;

    std::uint16_t ax() const { return std::uint16_t(eax); }
    std::uint8_t ah() const { return std::uint8_t(eax >> 8); }
    std::uint8_t al() const { return std::uint8_t(eax); }
    std::uint16_t bx() const { return std::uint16_t(ebx); }
    std::uint8_t bh() const { return std::uint8_t(ebx >> 8); }
    std::uint8_t bl() const { return std::uint8_t(ebx); }
    std::uint16_t cx() const { return std::uint16_t(ecx); }
    std::uint16_t dx() const { return std::uint16_t(edx); }
    std::uint16_t di() const { return std::uint16_t(edi); }
    void set_ax(std::uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
    void set_dx(std::uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
};

// A buffer in conventional memory: the segment the real-mode BIOS is given, and the same bytes
// as the program sees them.
struct ConventionalBlock {
    std::uint16_t segment = 0;
    std::uint8_t* address = nullptr;
};

// A memory region whose accesses must stay below `limit` bytes from `base`.
struct Region {
    std::uint8_t* base = nullptr;
    std::uint32_t limit = 0;
};

// The monitor: told when the display changes mode and shown the picture at every retrace.
class Display {
  public:
    virtual ~Display() = default;
    virtual void mode_changed(VesaCard& card) = 0;
    virtual void retrace(VesaCard& card) = 0;
};

class Pc {
  public:
    Pc(const CardProfile& profile, Clock& clock);

    // The real-mode address space from 0 (1 MB plus the high memory area).
    std::uint8_t* conventional_base() { return low_memory_.data(); }
    static constexpr std::uint32_t kLowMemoryBytes = 0x110000;
    // A paragraph-aligned block below 0xA0000; {0, nullptr} when conventional memory is used up.
    ConventionalBlock alloc_conventional(std::uint32_t bytes);
    // The program's address of far pointer segment:offset.
    std::uint8_t* far_pointer(std::uint16_t segment, std::uint16_t offset) {
        return conventional_base() + std::uint32_t(segment) * 16 + offset;
    }

    // int `number` with `regs`: 0x10 reaches the video BIOS; anything else changes nothing.
    void real_mode_interrupt(std::uint8_t number, RealModeRegisters& regs);

    // Physical memory as program addresses: the first megabyte, and the linear frame buffer.
    // nullptr when [physical, physical + length) is not memory of this PC.
    std::uint8_t* map_physical(std::uint32_t physical, std::uint32_t length);
    void unmap_physical(std::uint8_t* address);
    // A region of `length` bytes at physical `base` (nullptr base when it cannot be made).
    Region make_region(std::uint32_t base, std::uint32_t length);

    std::uint8_t port_in(std::uint16_t port);
    void port_out(std::uint16_t port, std::uint8_t value);

    VesaCard& card() { return card_; }
    // The monitor to show the card's picture on (none: headless).
    void attach_display(Display* display) { display_ = display; }

  private:
    std::vector<std::uint8_t> low_memory_;
    VesaCard card_;
    Display* display_ = nullptr;
    std::uint32_t next_paragraph_ = 0x1000;  // conventional blocks start above the first 64 KB
    int mappings_ = 0;
};

// The process's PC, built once from the --card option at first use, on host::clock().
Pc& pc();

}  // namespace host
