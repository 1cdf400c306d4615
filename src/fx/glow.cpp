// The radial glow: a linear fall-off in the squared distance, tested on every pixel of its rows.
#include "fx/glow.h"

namespace fx {

void draw_radial_glow(gfx::ScreenBuffer& destination, std::int16_t centre_x, std::int16_t centre_y,
                      std::uint16_t radius, std::uint8_t red, std::uint8_t green,
                      std::uint8_t blue) {
    // Deliberate: radius 0 would divide by zero at the centre pixel, so it draws nothing.
    if (radius == 0) return;
    const std::uint32_t r2 = std::uint32_t(radius) * radius;
    const std::uint8_t colour[3] = {blue, green, red};
    for (int y = 0; y < gfx::ScreenBuffer::kHeight; ++y) {
        // Differences wrap to 16 bits like the coordinates they come from.
        const std::int32_t dy = std::int16_t(y - centre_y);
        // A row farther than the radius holds no pixel of the disc.
        if (std::uint32_t(dy * dy) > r2) continue;
        for (int x = 0; x < gfx::ScreenBuffer::kWidth; ++x) {
            const std::int32_t dx = std::int16_t(x - centre_x);
            const std::uint32_t d2 = std::uint32_t(dx * dx) + std::uint32_t(dy * dy);
            if (d2 > r2) continue;
            std::uint8_t* pixel = destination.at(x, y);
            for (int c = 0; c < 3; ++c) {
                // The product needs more than 32 bits for large radii; the quotient is at most c.
                const auto v = std::uint8_t(colour[c] - std::uint64_t(colour[c]) * d2 / r2);
                if (pixel[c] <= v) pixel[c] = v;
            }
        }
    }
}

}  // namespace fx
