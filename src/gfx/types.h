// The picture buffers every subsystem shares: the 320 x 200 screen, the 256 x 256 texture and byte
// map.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gfx {

// Pixels are four bytes: blue, green, red and a fourth byte that colour operations carry
// unchanged (mask_blend reads it as a weight). A colour constant 0x00RRGGBB stored least
// significant byte first gives exactly these bytes.
inline constexpr std::size_t kBytesPerPixel = 4;

// A pixel's four bytes as one little-endian word, from and to memory of any alignment.
inline std::uint32_t load_pixel(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store_pixel(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

template <int W, int H, int BytesPerPixel>
struct alignas(64) PixelGrid {
    static constexpr int kWidth = W;
    static constexpr int kHeight = H;
    static constexpr std::size_t kPixels = std::size_t(W) * H;
    static constexpr std::size_t kPitch = std::size_t(W) * BytesPerPixel;
    static constexpr std::size_t kBytes = kPitch * H;

    std::array<std::uint8_t, kBytes> bytes{};

    std::uint8_t* row(int y) { return bytes.data() + std::size_t(y) * kPitch; }
    const std::uint8_t* row(int y) const { return bytes.data() + std::size_t(y) * kPitch; }
    std::uint8_t* at(int x, int y) { return row(y) + std::size_t(x) * BytesPerPixel; }
    const std::uint8_t* at(int x, int y) const { return row(y) + std::size_t(x) * BytesPerPixel; }
};

// 320 x 200 true-colour frame, rows of 1280 bytes, top row first.
using ScreenBuffer = PixelGrid<320, 200, 4>;
// 256 x 256 true-colour texture; byte coordinates make it repeat in both directions.
using Texture = PixelGrid<256, 256, 4>;
// 256 x 256 bytes: heights or grey levels.
using ByteMap = PixelGrid<256, 256, 1>;

static_assert(sizeof(ScreenBuffer) == 256000);
static_assert(sizeof(Texture) == 262144);
static_assert(sizeof(ByteMap) == 65536);

// The projection values the plane, the points and the landscape read: view centre and
// horizon row, and the eye's depth (perspective divides by z - eye_z).
struct Projection {
    std::int16_t screen_centre_x = 160;
    std::int16_t screen_centre_y = 100;
    std::int16_t eye_z = -256;
};

}  // namespace gfx
