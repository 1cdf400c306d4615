// The virtual PC behind the platform's machine: memory, the video BIOS and the ports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/machine/clock.h"
#include "host/machine/vesa_card.h"
#include "host/machine/zeroed_bytes.h"
#include "platform/platform.h"

namespace host {

// The monitor: told when the display changes mode and at every retrace (where one that is not
// handed the show's frames reads the card's picture).
class Display {
  public:
    virtual ~Display() = default;
    virtual void mode_changed(VesaCard& card) = 0;
    virtual void retrace(VesaCard& card) = 0;
    // The card's picture as it is now, to be shown at once: over and over while the show is
    // paused, and after each step or jump.
    virtual void show_again(VesaCard&) {}
    // The clock has gone back (a jump replays the show from its start): the pictures handed over
    // before belong to another time.
    virtual void time_rewound() {}
};

// The PC the demo runs on: its real-mode address space, the virtual card's BIOS behind int 0x10,
// the card's memory and ports.
class Pc final : public platform::Machine {
  public:
    Pc(const CardProfile& profile, Clock& clock);

    std::uint8_t* conventional_base() override { return low_memory_.data(); }
    platform::ConventionalBlock alloc_conventional(std::uint32_t bytes) override;
    // 0x10 reaches the video BIOS; anything else changes nothing.
    void real_mode_interrupt(std::uint8_t number, platform::RealModeRegisters& regs) override;
    // The first megabyte, and the linear frame buffer.
    std::uint8_t* map_physical(std::uint32_t physical, std::uint32_t length) override;
    void unmap_physical(std::uint8_t* address) override;
    platform::Region make_region(std::uint32_t base, std::uint32_t length) override;
    std::uint8_t port_in(std::uint16_t port) override;
    void port_out(std::uint16_t port, std::uint8_t value) override;

    VesaCard& card() { return card_; }
    // The monitor to show the card's picture on (none: headless).
    void attach_display(Display* display) { display_ = display; }
    // While fast-forwarding the monitor is told only of every so many retraces: enough for a
    // picture now and then, without reading thousands of unchanged pictures.
    void set_fast_forward(bool on) { fast_forward_ = on; }
    // The monitor shows the card's picture now (see Display::show_again).
    void show_now() {
        if (display_) display_->show_again(card_);
    }

  private:
    ZeroedBytes low_memory_;
    VesaCard card_;
    Display* display_ = nullptr;
    bool fast_forward_ = false;
    std::uint32_t retraces_ = 0;
    std::uint32_t next_paragraph_ = 0x1000;  // conventional blocks start above the first 64 KB
    int mappings_ = 0;
};

}  // namespace host
