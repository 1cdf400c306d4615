// Whole-screen combines as single streaming passes over the 256000 bytes.
#include "fx/combine.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"
#include "fx/simd/combine.h"

namespace fx {

namespace reference {

// Each output byte depends only on the source and destination bytes at the same offset, so source
// and destination may be the same buffer: kAdd then doubles every byte, up to 255.
void combine_screens(CombineMode mode, const gfx::ScreenBuffer& source,
                     gfx::ScreenBuffer& destination, std::uint8_t combine_bias) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes; ++i) {
        switch (mode) {
            case CombineMode::kCopy:
                d[i] = s[i];
                break;
            case CombineMode::kAdd:
                d[i] = std::uint8_t(std::min(255, d[i] + s[i]));
                break;
            case CombineMode::kAddAboveBias:
                // The subtraction is done in int, so a source byte below the bias goes negative
                // and is clamped to 0 instead of wrapping. With bias 30, a source byte of 40 takes
                // 250 to 255, and one of 20 leaves it at 250.
                d[i] = std::uint8_t(std::min(255, d[i] + std::max(0, s[i] - combine_bias)));
                break;
            // The mode is the same for every byte, so an unlisted value returns at offset 0,
            // before anything is written.
            default:
                return;
        }
    }
}

// Applies the sources strictly in order, each reading what the previous one left. With kFromFirst
// the first screen is copied whole and its bias ignored; a count of 0 changes nothing.
void add_screens_above_biases(const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto) {
    for (int k = 0; k < count; ++k) {
        if (k == 0 && onto == AddOnto::kFromFirst)
            reference::combine_screens(CombineMode::kCopy, *sources[0].screen, destination, 0);
        else
            reference::combine_screens(CombineMode::kAddAboveBias, *sources[k].screen, destination,
                                       sources[k].bias);
    }
}

}  // namespace reference

namespace {

using base::simd::Level;

using simd::kMaxSources;

// The pass itself, for sources none of which is the destination. First: the destination's own
// bytes are not read (kFromFirst).
void add_pass_portable(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first) {
    // Gathers all sources for one byte before its single write. This equals whole-screen passes in
    // turn because no contribution is negative: once v reaches 255 it stays there.
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes; ++i) {
        unsigned v = from_first ? sources[0].screen->bytes[i] : d[i];
        for (int k = from_first ? 1 : 0; k < count; ++k) {
            const int s = sources[k].screen->bytes[i] - sources[k].bias;
            v = std::min(255u, v + unsigned(std::max(0, s)));
        }
        d[i] = std::uint8_t(v);
    }
}

using AddPass = void (*)(const BiasedScreen*, int, std::uint8_t*, bool);
const base::simd::Versions<AddPass> kAddPass = {
    add_pass_portable, SUNRISE_SSE2(simd::add_pass_sse2), SUNRISE_AVX2(simd::add_pass_avx2)};

void add_screens_at(Level level, const BiasedScreen* sources, int count,
                    gfx::ScreenBuffer& destination, AddOnto onto) {
    // With biases 0, a destination byte of 10 and sources {5, the destination itself}, separate
    // calls give 15 and then 30, while the single pass would read the old 10 again and give 25.
    for (int k = 0; k < count; ++k)
        if (sources[k].screen == &destination) {
            // A source read after the destination has changed: the calls one by one.
            return reference::add_screens_above_biases(sources, count, destination, onto);
        }
    const AddPass pass = kAddPass.at(level);
    bool from_first = onto == AddOnto::kFromFirst;
    while (count > 0) {
        const int n = std::min(count, kMaxSources);
        pass(sources, n, destination.bytes.data(), from_first);
        // Only the first group may ignore the destination's bytes; later groups must add onto what
        // it wrote.
        sources += n, count -= n, from_first = false;
    }
}

}  // namespace

void add_screens_above_biases(const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto) {
    add_screens_at(base::simd::best_level(), sources, count, destination, onto);
}

namespace detail {
void add_screens_above_biases(base::simd::Level level, const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto) {
    // Caps the requested level at the best one available here, so asking for more falls back to
    // that.
    add_screens_at(std::min(level, base::simd::best_level()), sources, count, destination, onto);
}
}  // namespace detail

void combine_screens(CombineMode mode, const gfx::ScreenBuffer& source,
                     gfx::ScreenBuffer& destination, std::uint8_t combine_bias) {
    using CombineFn =
        void (*)(CombineMode, const gfx::ScreenBuffer&, gfx::ScreenBuffer&, std::uint8_t);
    // Picked once, on the first call, and reused afterwards.
    static const CombineFn chosen = base::simd::pick(base::simd::Versions<CombineFn>{
        reference::combine_screens, SUNRISE_SSE2(simd::combine_screens_sse2)});
    chosen(mode, source, destination, combine_bias);
}

}  // namespace fx
