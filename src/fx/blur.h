// Four-neighbour blurs of screen buffers: plain and key-image steered.
#pragma once

#include <cstdint>

#include "base/simd.h"
#include "gfx/strips.h"
#include "gfx/types.h"

namespace fx {

// Every blur replaces a byte by the truncated average of its neighbours above, left, right and
// below, read from the source at the moment the pixel is visited: when source and destination are
// the same buffer, the neighbours above and to the left have already been replaced in this sweep.

// Blue, green and red only; the destination's fourth byte is never written. Left and right run in
// linear pixel order, so column 0 averages with the last pixel of the row above.
void blur_screen(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination);

// As blur_screen, but in rows 1..198 a byte averages only the neighbours whose key byte is greater
// than its own (both read as signed bytes). Rows 0 and 199 are blurred unmasked, except the
// top-left pixel (see blur.cpp).
void blur_screen_masked(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                        const gfx::ScreenBuffer& key);

// The same, between separate buffers with bands of rows drawn side by side on the threads of
// `strips` (in place it runs on the caller's alone).
void blur_screen_masked(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                        const gfx::ScreenBuffer& key, const gfx::Strips& strips);

// Plain byte-at-a-time loops that follow the order of work literally; the functions above are
// tested equal to these byte for byte.
namespace reference {
void blur_screen(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination);
void blur_screen_masked(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                        const gfx::ScreenBuffer& key);
}  // namespace reference

// The blurs at a chosen level (the portable loops, SSE2, AVX2), so that each version this
// processor runs can be checked against the reference.
namespace detail {
void blur_screen(base::simd::Level level, const gfx::ScreenBuffer& source,
                 gfx::ScreenBuffer& destination);
void blur_screen_masked(base::simd::Level level, const gfx::ScreenBuffer& source,
                        gfx::ScreenBuffer& destination, const gfx::ScreenBuffer& key);
}  // namespace detail

}  // namespace fx
