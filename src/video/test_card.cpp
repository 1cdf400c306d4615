// The test card: bars, ramps and a grid that show each display format's banding, the palette and
// the picture's edges.
#include "video/test_card.h"

#include <cstdint>

namespace video {

namespace {

void put(gfx::ScreenBuffer& f, int x, int y, std::uint32_t rgb) {
    std::uint8_t* p = f.at(x, y);
    p[0] = std::uint8_t(rgb);
    p[1] = std::uint8_t(rgb >> 8);
    p[2] = std::uint8_t(rgb >> 16);
    p[3] = 0;
}

}  // namespace

void draw_test_card(gfx::ScreenBuffer& f) {
    // Rows 0-99: eight colour bars at full strength.
    constexpr std::uint32_t kBars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                        0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 320; ++x) put(f, x, y, kBars[x / 40]);
    // Rows 100-159: red, green, blue and grey ramps from 0 to 255 across the width.
    for (int y = 100; y < 160; ++y) {
        const int band = (y - 100) / 15;
        for (int x = 0; x < 320; ++x) {
            const std::uint32_t v = std::uint32_t(x * 255 / 319);
            const std::uint32_t rgb[4] = {v << 16, v << 8, v, v * 0x010101};
            put(f, x, y, rgb[band]);
        }
    }
    // Rows 160-199: a grid of 20-pixel squares on dark grey.
    for (int y = 160; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            put(f, x, y, (x % 20 == 0 || (y - 160) % 20 == 0) ? 0xC0C0C0 : 0x202020);
    // A one-pixel frame marks the picture's edges.
    for (int x = 0; x < 320; ++x) put(f, x, 0, 0xFF8000), put(f, x, 199, 0xFF8000);
    for (int y = 0; y < 200; ++y) put(f, 0, y, 0xFF8000), put(f, 319, y, 0xFF8000);
}

}  // namespace video
