// The host's PC: the real-mode address space, the video BIOS behind int 0x10, physical mapping and
// the ports.
#include "host/machine/pc.h"

namespace host {

namespace {

// Fast-forward shows one retrace in this many.
constexpr std::uint32_t kFastForwardShowEvery = 64;

}  // namespace

Pc::Pc(const CardProfile& profile, Clock& clock)
    : low_memory_(kLowMemoryBytes), card_(profile, low_memory_.data(), clock) {}

platform::ConventionalBlock Pc::alloc_conventional(std::uint32_t bytes) {
    const std::uint32_t paragraphs = (bytes + 15) / 16;
    if (bytes == 0 || paragraphs > 0xA000 - next_paragraph_) return {};
    platform::ConventionalBlock block{std::uint16_t(next_paragraph_), nullptr};
    block.address = far_pointer(block.segment, 0);
    next_paragraph_ += paragraphs;
    return block;
}

void Pc::real_mode_interrupt(std::uint8_t number, platform::RealModeRegisters& regs) {
    if (number != 0x10) return;
    const std::uint16_t mode_before = card_.mode();
    const bool mode_call = regs.ah() == 0x00 || regs.ax() == 0x4F02;
    card_.video_interrupt(regs);
    if (display_ && mode_call && (card_.mode() != mode_before || card_.graphics()))
        display_->mode_changed(card_);
}

std::uint8_t* Pc::map_physical(std::uint32_t physical, std::uint32_t length) {
    const std::uint64_t end = std::uint64_t(physical) + length;
    std::uint8_t* address = nullptr;
    if (end <= kLowMemoryBytes) {
        address = low_memory_.data() + physical;
    } else if (std::uint8_t* lfb = card_.linear_frame_buffer();
               lfb && physical >= VesaCard::kLinearBase &&
               end <= std::uint64_t(VesaCard::kLinearBase) + card_.memory_bytes()) {
        address = lfb + (physical - VesaCard::kLinearBase);
        card_.note_mapped(std::uint32_t(end - VesaCard::kLinearBase));
    }
    if (address) ++mappings_;
    return address;
}

void Pc::unmap_physical(std::uint8_t* address) {
    if (address && mappings_ > 0) --mappings_;
}

platform::Region Pc::make_region(std::uint32_t base, std::uint32_t length) {
    std::uint8_t* address = map_physical(base, length);
    if (!address) return {};
    unmap_physical(address);  // a region is a view, not a mapping to release
    return {address, length};
}

std::uint8_t Pc::port_in(std::uint16_t port) {
    const std::uint8_t value = card_.port_in(port);
    // The display scans the picture out once per frame, as its retrace begins.
    if (port == 0x3DA && (value & 0x08)) {
        if (display_ && (!fast_forward_ || ++retraces_ % kFastForwardShowEvery == 0))
            display_->retrace(card_);
    }
    return value;
}

void Pc::port_out(std::uint16_t port, std::uint8_t value) {
    card_.port_out(port, value);
}

}  // namespace host
