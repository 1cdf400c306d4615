// Presentation: the work buffer into video memory through the converter, banked windows, palettes
// and the retrace wait.
#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "video/video.h"

namespace video {

void set_bank(Engine& engine, std::uint16_t bank) {
    engine.state.current_bank = bank;
    platform::RealModeRegisters regs;
    regs.eax = 0x4F05;
    regs.ebx = 0x0000;  // BH 0: set the position; BL 0: window A
    regs.edx = bank;
    engine.pc.real_mode_interrupt(0x10, regs);  // the result is not checked
}

void setup_banked_window(Engine& engine) {
    // The mode block still holds the last mode the search asked about; every mode of the card is
    // taken to share its window size.
    const std::uint8_t* block = engine.mode_block.address;
    const std::uint32_t window_kb = block ? std::uint32_t(base::load_le16(block + 6)) : 0;
    engine.state.window_mask = window_kb * 1024 - 1;
    // A card reporting no window size gets no region: presentation then writes nothing rather
    // than running past any window.
    engine.state.window_region =
        window_kb ? engine.pc.make_region(kVgaMemory, window_kb * 1024) : platform::Region{};
}

void write_banked(Engine& engine, const std::uint8_t* source, std::uint32_t pixel_count) {
    VideoState& s = engine.state;
    const std::uint32_t window = s.window_mask + 1;
    const std::uint32_t bpp = s.display_bytes_per_pixel ? s.display_bytes_per_pixel : 1;
    std::uint8_t* base = s.window_region.base;
    if (!base || !s.converter) return;
    std::uint32_t offset = 0;
    while (pixel_count > 0) {
        // Whole pixels that still fit into this bank go through the converter unchanged.
        const std::uint32_t fit = std::min(pixel_count, (window - offset) / bpp);
        s.converter(source, base + offset, fit, s.work_bytes_per_pixel);
        source += std::size_t(fit) * s.work_bytes_per_pixel;
        offset += fit * bpp;
        pixel_count -= fit;
        if (pixel_count == 0) break;
        // The next write falls past the window: a pixel split across two banks is written
        // byte by byte, the rest of it at the start of the next bank.
        std::uint8_t packed[4];
        std::uint32_t split = 0;
        if (offset < window) {
            s.converter(source, packed, 1, s.work_bytes_per_pixel);
            split = window - offset;
            std::memcpy(base + offset, packed, split);
            source += s.work_bytes_per_pixel;
            --pixel_count;
        }
        set_bank(engine, std::uint16_t(s.current_bank + 1));
        offset = 0;
        if (split) {
            std::memcpy(base, packed + split, bpp - split);
            offset = bpp - split;
        }
    }
}

void video_present(Engine& engine) {
    VideoState& s = engine.state;
    if (!s.work_buffer || !s.converter) return;
    const std::uint8_t* source = s.work_buffer->bytes.data();
    if (s.access == AccessKind::kBanked) {
        set_bank(engine, 0);
        write_banked(engine, source, s.pixel_count);
    } else if (s.video_memory) {
        // Deliberate: a frame buffer whose mapping failed is skipped instead of written through
        // a null pointer (the mapping's result is otherwise not checked).
        const gfx::Strips& strips = engine.strips ? *engine.strips : gfx::Strips::serial();
        const int count = std::min(strips.threads(), 4);  // more only share the memory's speed
        const std::uint32_t out_bpp = s.display_bytes_per_pixel ? s.display_bytes_per_pixel : 1;
        strips.run(count, [&](int k) {
            // Whole groups of 64 pixels a strip, so that every strip's loops run as one frame's.
            const std::uint32_t groups = (s.pixel_count + 63) / 64;
            const gfx::Share part = gfx::share(int(groups), count, k);
            const std::uint32_t first = std::uint32_t(part.begin) * 64;
            const std::uint32_t last = std::min(s.pixel_count, std::uint32_t(part.end) * 64);
            if (first < last)
                s.converter(source + std::size_t(first) * s.work_bytes_per_pixel,
                            s.video_memory + std::size_t(first) * out_bpp, last - first,
                            s.work_bytes_per_pixel);
        });
    }
}

void build_rgb332_palette(Palette& palette) {
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = std::uint8_t(((i >> 5) & 7) * 8);
        palette[i * 3 + 1] = std::uint8_t(((i >> 3) & 3) * 16);
        palette[i * 3 + 2] = std::uint8_t((i & 7) * 8);
    }
}

void build_gray_palette(Palette& palette) {
    for (int i = 0; i < 256; ++i)
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = std::uint8_t(i / 4);
}

void load_palette(platform::Machine& pc, const Palette& palette) {
    pc.port_out(0x3C8, 0);
    for (std::uint8_t value : palette) pc.port_out(0x3C9, value);
}

void wait_retrace(platform::Machine& pc) {
    while (!(pc.port_in(0x3DA) & 0x08)) {
    }
    while (pc.port_in(0x3DA) & 0x08) {
    }
}

}  // namespace video
