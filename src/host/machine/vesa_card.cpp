// The virtual video card: its BIOS answers, memory, DAC and retrace timing, and the picture it
// shows.
#include "host/machine/vesa_card.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "host/machine/clock.h"

namespace host {

namespace {

constexpr std::uint16_t kVesaOk = 0x004F;
constexpr std::uint16_t kVesaFailed = 0x014F;
constexpr std::uint32_t kWindowSpan = 0x10000;

// Where the card's BIOS keeps what its controller block points at (offsets in segment 0xC000).
constexpr std::uint16_t kRomSegment = 0xC000;
constexpr std::uint16_t kOemOffset = 0x0000;
constexpr std::uint16_t kVendorOffset = 0x0040;
constexpr std::uint16_t kProductOffset = 0x0060;
constexpr std::uint16_t kRevisionOffset = 0x0080;
constexpr std::uint16_t kModeListOffset = 0x0100;

void put_far(std::uint8_t* p, std::uint16_t segment, std::uint16_t offset) {
    base::store_le16(p, offset);
    base::store_le16(p + 2, segment);
}

int bytes_per_pixel(int depth) {
    return (depth + 1) / 8;
}

// 6-bit DAC values and 5-bit channels widened to 8 bits the way a monitor sees full scale.
std::uint8_t widen6(std::uint8_t v) {
    return std::uint8_t((v << 2) | (v >> 4));
}
std::uint8_t widen5(unsigned v) {
    return std::uint8_t((v << 3) | (v >> 2));
}

// Modes of other sizes come first and between, so that a search must skip them.
std::vector<CardMode> vbe2_modes() {
    return {{0x100, 640, 400, 8},  {0x101, 640, 480, 8},  {0x10D, 320, 200, 15},
            {0x110, 640, 480, 15}, {0x10E, 320, 200, 16}, {0x111, 640, 480, 16},
            {0x10F, 320, 200, 32}, {0x112, 640, 480, 32}, {0x120, 320, 200, 24},
            {0x121, 640, 480, 24}};
}

}  // namespace

bool is_card_name(const std::string& name) {
    return name == "vbe2" || name == "vbe12" || name == "novesa" || name == "many";
}

CardProfile card_profile(const std::string& name) {
    CardProfile p;
    p.modes = vbe2_modes();
    if (name == "vbe12") {
        p.version_major = 1;
        p.version_minor = 2;
        p.linear_frame_buffer = false;
        p.memory_kb = 1024;
        p.oem = "Sunrise Virtual VGA 1.2";
    } else if (name == "novesa") {
        p.has_vesa = false;
        p.modes.clear();
    } else if (name == "many") {
        // More 320 x 200 modes than the engine's list holds.
        p.oem = "Sunrise Virtual VGA Plus";
        p.modes.push_back({0x153, 320, 200, 8});
        p.modes.push_back({0x154, 320, 200, 32});
        p.modes.push_back({0x155, 320, 200, 16});
    }
    return p;
}

VesaCard::VesaCard(const CardProfile& profile, std::uint8_t* low_memory, Clock& clock)
    : profile_(profile),
      low_memory_(low_memory),
      clock_(clock),
      vram_(std::size_t(profile.memory_kb) * 1024) {
    std::uint8_t* rom = low_memory_ + kRomBase;
    auto put_string = [&](std::uint16_t offset, const std::string& text) {
        std::memcpy(rom + offset, text.c_str(), text.size() + 1);
    };
    put_string(kOemOffset, profile_.oem.substr(0, 0x3F));
    put_string(kVendorOffset, "Sunrise");
    put_string(kProductOffset, "Virtual VGA");
    put_string(kRevisionOffset, "1.0");
    std::uint8_t* list = rom + kModeListOffset;
    for (const CardMode& m : profile_.modes) {
        base::store_le16(list, m.number);
        list += 2;
    }
    base::store_le16(list, 0xFFFF);
}

const CardMode* VesaCard::find_mode(std::uint16_t number) const {
    for (const CardMode& m : profile_.modes)
        if (m.number == number) return &m;
    return nullptr;
}

void VesaCard::controller_info(std::uint8_t* block) {
    std::memset(block, 0, 256);
    std::memcpy(block, "VESA", 4);
    base::store_le16(block + 4,
                     std::uint16_t(profile_.version_major << 8 | profile_.version_minor));
    put_far(block + 6, kRomSegment, kOemOffset);
    base::store_le32(block + 10, 0);  // capabilities: a fixed 6-bit DAC, VGA compatible
    put_far(block + 14, kRomSegment, kModeListOffset);
    base::store_le16(block + 18, std::uint16_t(profile_.memory_kb / 64));
    if (profile_.version_major >= 2) {
        base::store_le16(block + 20, 0x0100);
        put_far(block + 22, kRomSegment, kVendorOffset);
        put_far(block + 26, kRomSegment, kProductOffset);
        put_far(block + 30, kRomSegment, kRevisionOffset);
    }
}

bool VesaCard::mode_info(std::uint16_t number, std::uint8_t* block) {
    const CardMode* m = find_mode(number & 0x3FFF);
    if (!m) return false;
    std::memset(block, 0, 256);
    const int bpp = bytes_per_pixel(m->depth);
    const std::uint32_t page = std::uint32_t(m->width) * m->height * bpp;
    // Supported, colour graphics with the BIOS output bit; bit 7 for a linear frame buffer.
    base::store_le16(block + 0, std::uint16_t(0x1B | (profile_.linear_frame_buffer ? 0x80 : 0)));
    block[2] = 0x07;  // window A: relocatable, readable, writable
    block[3] = 0x00;  // no window B
    base::store_le16(block + 4,
                     profile_.window_kb);  // granularity: one step moves one whole window
    base::store_le16(block + 6, profile_.window_kb);
    base::store_le16(block + 8, 0xA000);
    base::store_le16(block + 10, 0);
    base::store_le32(block + 12, 0);  // no far window function: 4F05 through int 0x10 only
    base::store_le16(block + 16, std::uint16_t(m->width * bpp));
    base::store_le16(block + 18, m->width);
    base::store_le16(block + 20, m->height);
    block[22] = 8;
    block[23] = 8;
    block[24] = 1;
    block[25] = m->depth;
    block[26] = 1;
    block[27] = m->depth == 8 ? 4 : 6;  // packed pixel or direct colour
    block[28] = 0;
    block[29] = std::uint8_t(std::max<std::uint32_t>(1, memory_bytes() / page) - 1);
    block[30] = 1;
    struct Masks {
        std::uint8_t r, rp, g, gp, b, bp, x, xp;
    };
    Masks k{};
    if (m->depth == 15) k = {5, 10, 5, 5, 5, 0, 1, 15};
    if (m->depth == 16) k = {5, 11, 6, 5, 5, 0, 0, 0};
    if (m->depth == 24) k = {8, 16, 8, 8, 8, 0, 0, 0};
    if (m->depth == 32) k = {8, 16, 8, 8, 8, 0, 8, 24};
    const std::uint8_t masks[8] = {k.r, k.rp, k.g, k.gp, k.b, k.bp, k.x, k.xp};
    std::memcpy(block + 31, masks, 8);
    block[39] = 0;
    if (profile_.linear_frame_buffer) base::store_le32(block + 40, kLinearBase);
    return true;
}

bool VesaCard::windowed() const {
    return mode_ != 3 && !linear_;
}

std::uint32_t VesaCard::window_bytes() const {
    return mode_ == 0x13 ? kWindowSpan : std::uint32_t(profile_.window_kb) * 1024;
}

void VesaCard::flush_window() {
    if (!windowed()) return;
    const std::uint64_t start = std::uint64_t(bank_) * window_bytes();
    if (start >= vram_.size()) return;
    const std::size_t n = std::min<std::uint64_t>(window_bytes(), vram_.size() - start);
    std::memcpy(vram_.data() + start, low_memory_ + kWindowBase, n);
    written_end_ = std::max<std::uint64_t>(written_end_, start + n);
}

void VesaCard::load_window() {
    std::uint8_t* aperture = low_memory_ + kWindowBase;
    std::memset(aperture, 0, kWindowSpan);
    if (!windowed()) return;
    const std::uint64_t start = std::uint64_t(bank_) * window_bytes();
    if (start >= vram_.size()) return;
    const std::size_t n = std::min<std::uint64_t>(window_bytes(), vram_.size() - start);
    std::memcpy(aperture, vram_.data() + start, n);
}

void VesaCard::set_mode(std::uint16_t number, bool linear) {
    flush_window();
    mode_ = number;
    linear_ = linear;
    bank_ = 0;
    bank_log_.clear();
    if (number == 0x13)
        current_ = {0x13, 320, 200, 8};
    else if (const CardMode* m = find_mode(number))
        current_ = *m;
    else
        current_ = {};
    // The BIOS clears video memory; what was never written is zero already. The new mode's
    // visible page is touched here too, so that the first picture does not wait for its pages.
    const std::uint64_t page = std::uint64_t(current_.width) * current_.height *
                               std::max(1, bytes_per_pixel(current_.depth));
    std::memset(vram_.data(), 0,
                std::min<std::uint64_t>(std::max(written_end_, page), vram_.size()));
    load_window();
}

void VesaCard::video_interrupt(platform::RealModeRegisters& regs) {
    if (regs.ah() == 0x00) {  // BIOS: set video mode
        const std::uint8_t mode = regs.al() & 0x7F;
        if (mode == 0x13 || mode == 0x03) set_mode(mode, false);
        return;
    }
    if (regs.ah() != 0x4F || !profile_.has_vesa) return;  // no VESA BIOS: AX comes back as it went
    switch (regs.al()) {
        case 0x00:
            controller_info(low_memory_ + std::uint32_t(regs.es) * 16 + regs.di());
            regs.set_ax(kVesaOk);
            return;
        case 0x01:
            regs.set_ax(mode_info(regs.cx(), low_memory_ + std::uint32_t(regs.es) * 16 + regs.di())
                            ? kVesaOk
                            : kVesaFailed);
            return;
        case 0x02: {
            const std::uint16_t number = regs.bx() & 0x3FFF;
            const bool linear = (regs.bx() & 0x4000) != 0;
            if (!find_mode(number) || (linear && !profile_.linear_frame_buffer)) {
                regs.set_ax(kVesaFailed);
                return;
            }
            set_mode(number, linear);
            regs.set_ax(kVesaOk);
            return;
        }
        case 0x05:
            if (regs.bl() != 0) {  // only window A exists
                regs.set_ax(kVesaFailed);
                return;
            }
            if (regs.bh() == 0x01) {
                regs.set_dx(bank_);
            } else {
                flush_window();
                bank_ = regs.dx();
                bank_log_.push_back(bank_);
                load_window();
            }
            regs.set_ax(kVesaOk);
            return;
        default:
            regs.set_ax(kVesaFailed);
    }
}

void VesaCard::port_out(std::uint16_t port, std::uint8_t value) {
    if (port == 0x3C8) {
        dac_index_ = value;
        dac_component_ = 0;
    } else if (port == 0x3C9) {
        dac_[std::size_t(dac_index_) * 3 + dac_component_] = value & 0x3F;
        if (++dac_component_ == 3) {
            dac_component_ = 0;
            ++dac_index_;  // wraps from 255 to 0 as the DAC's own counter does
        }
    }
}

void VesaCard::set_display_origin(std::uint64_t origin) {
    origin_ = origin % kTickPeriod;
}

bool VesaCard::in_retrace(std::uint64_t t) const {
    return (t + kTickPeriod - origin_) % kTickPeriod >= kTickPeriod - kRetraceCounts;
}

std::uint8_t VesaCard::port_in(std::uint16_t port) {
    if (port != 0x3DA) return 0xFF;
    Clock& clock = clock_;
    const std::uint64_t now = clock.now();
    bool retrace = in_retrace(now);
    // How far `now` is into its display frame, and where the next frame begins.
    const std::uint64_t into = (now + kTickPeriod - origin_) % kTickPeriod;
    const std::uint64_t next_frame = now + (kTickPeriod - into);
    if (retrace == last_status_retrace_) {
        // The reader is polling for the other state: let the display run on to its next edge
        // (sleeping in real time, advancing virtual time) instead of spinning.
        if (retrace) {
            last_retrace_end_ = next_frame;
            clock.wait_until(next_frame);
        } else if (clock.is_virtual()) {
            clock.wait_until(next_frame - kRetraceCounts);
        } else {
            // Real time sleeps through the retrace to its end: the reader sees it once, as it
            // ends, and one wake-up a frame is enough.
            clock.wait_until(next_frame);
        }
        retrace = !retrace;
    } else if (!retrace) {
        // The retrace ended while nobody looked: this frame began at its end. In real time the
        // timer's call at that end may still wait for its thread; a wait for the present moment
        // makes it now, as a wait for the end would have.
        last_retrace_end_ = now >= into ? now - into : 0;
        if (!clock.is_virtual()) clock.wait_until(now);
    }
    last_status_retrace_ = retrace;
    return retrace ? 0x09 : 0x00;  // bit 3: vertical retrace; bit 0: display disabled
}

void VesaCard::note_mapped(std::uint32_t bytes) {
    written_end_ = std::max<std::uint64_t>(written_end_, bytes);
}

std::uint8_t* VesaCard::linear_frame_buffer() {
    return profile_.linear_frame_buffer ? vram_.data() : nullptr;
}

std::array<std::uint8_t, 3> VesaCard::dac(int index) const {
    const std::size_t i = std::size_t(index & 0xFF) * 3;
    return {dac_[i], dac_[i + 1], dac_[i + 2]};
}

const std::uint8_t* VesaCard::video_memory() {
    flush_window();
    return vram_.data();
}

Picture VesaCard::visible_picture() {
    Picture picture;
    read_picture(picture);
    return picture;
}

void VesaCard::read_picture(Picture& picture) {
    picture.width = picture.height = 0;
    if (mode_ == 3 || current_.width == 0) {
        picture.bgrx.clear();
        return;
    }
    picture.width = current_.width;
    picture.height = current_.height;
    const std::size_t pixels = std::size_t(picture.width) * picture.height;
    picture.bgrx.resize(pixels * 4);
    const int bpp = std::max(1, bytes_per_pixel(current_.depth));
    if (pixels * bpp > vram_.size()) {
        std::fill(picture.bgrx.begin(), picture.bgrx.end(), std::uint8_t(0));
        return;
    }
    const std::uint8_t* src = video_memory();
    std::uint8_t* dst = picture.bgrx.data();
    // One loop per format (captures read every frame back): the fourth byte is always 0.
    switch (current_.depth) {
        case 32:
            for (std::size_t i = 0; i < pixels; ++i) {
                std::uint32_t v;
                std::memcpy(&v, src + i * 4, 4);
                v &= 0x00FFFFFFu;  // blue, green, red as stored, little-endian
                std::memcpy(dst + i * 4, &v, 4);
            }
            break;
        case 24:
            for (std::size_t i = 0; i < pixels; ++i, dst += 4) {
                dst[0] = src[i * 3];
                dst[1] = src[i * 3 + 1];
                dst[2] = src[i * 3 + 2];
                dst[3] = 0;
            }
            break;
        case 16:
        case 15:
            for (std::size_t i = 0; i < pixels; ++i, dst += 4) {
                const unsigned v = base::load_le16(src + i * 2);
                dst[0] = widen5(v & 31);
                if (current_.depth == 16) {
                    dst[1] = widen6(std::uint8_t((v >> 5) & 63));
                    dst[2] = widen5((v >> 11) & 31);
                } else {
                    dst[1] = widen5((v >> 5) & 31);
                    dst[2] = widen5((v >> 10) & 31);
                }
                dst[3] = 0;
            }
            break;
        default:  // palettised: one byte through the DAC
            for (std::size_t i = 0; i < pixels; ++i, dst += 4) {
                const std::size_t entry = std::size_t(src[i * bpp]) * 3;
                dst[0] = widen6(dac_[entry + 2]);
                dst[1] = widen6(dac_[entry + 1]);
                dst[2] = widen6(dac_[entry]);
                dst[3] = 0;
            }
    }
}

}  // namespace host
