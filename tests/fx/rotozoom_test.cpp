// The rotated texture mapper: set-up values per angle, the mapped pictures, and equality with the
// reference.
#include "fx/rotozoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "buffers.h"

namespace {

using fx::RotationParams;
using gfx::Texture;
using testing_support::random_buffer;

// Compares all four bytes, so a mapper that dropped or changed the fourth byte would fail too.
bool same_pixel(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 4) == 0;
}

// Angles count 256 to a full turn, and steps and starts are in 1/256 texel. With scale 256 the
// start is chosen so that the pivot pixel shows texel pivot + offset.
TEST(RotatedTexture, SetupPerAngle) {
    struct Case {
        const char* what;
        std::int16_t angle, pivot, offset, scale;
        int du_dx, dv_dx, du_dy, dv_dy, u_start, v_start;
    };
    // Small corner: the pivot shows texel 32 + 32 = 64. A quarter turn steps u by -256 per row, so
    // u starts 32 texels higher at 96 * 256, while v steps by +256 per pixel and starts 32 lower
    // at 32 * 256.
    const Case cases[] = {
        {"angle 0", 0, 128, 0, 256, 256, 0, 0, 256, 0, 0},
        {"quarter turn (u_start 65536 wraps)", 64, 128, 0, 256, 0, 256, -256, 0, 0, 0},
        {"half turn", 128, 128, 0, 256, -256, 0, 0, -256, 0, 0},
        {"quarter turn back", -64, 128, 0, 256, 0, -256, 256, 0, 0, 0},
        {"middle square", 0, 64, 64, 256, 256, 0, 0, 256, 64 * 256, 64 * 256},
        {"small corner, quarter turn", 64, 32, 32, 256, 0, 256, -256, 0, 96 * 256, 32 * 256},
        {"scale 0 keeps every value at 0", 0, 128, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Width, height and stride are left out because the expected values depend on pivot,
        // angle, offset and scale alone.
        RotationParams p{c.pivot, c.pivot, c.angle, c.offset, c.offset, c.scale, c.scale};
        const fx::RotationSetup s = fx::rotation_setup(p);
        EXPECT_EQ(s.du_dx, c.du_dx) << c.what;
        EXPECT_EQ(s.dv_dx, c.dv_dx) << c.what;
        EXPECT_EQ(s.du_dy, c.du_dy) << c.what;
        EXPECT_EQ(s.dv_dy, c.dv_dy) << c.what;
        // Starts are kept modulo 65536, which is one trip round the 256 texels, so a computed
        // 65536 is expected as 0.
        EXPECT_EQ(s.u_start, c.u_start) << c.what;
        EXPECT_EQ(s.v_start, c.v_start) << c.what;
    }
}

// scale_x enters only du/dx and the division of u_start; the other steps and v_start use scale_y.
// Pivots and offsets differ between the axes too. The values are worked out from the set-up
// formulas, not taken from rotation_setup.
TEST(RotatedTexture, SetupWithUnequalAxes) {
    struct Case {
        const char* what;
        std::int16_t angle, pivot_x, pivot_y, offset_x, offset_y, scale_x, scale_y;
        int du_dx, dv_dx, du_dy, dv_dy, u_start, v_start;
    };
    // The rows follow u_start = (pivot_x + offset_x) * 256 - (pivot_x * du_dx + pivot_y * du_dy) *
    // 256 / scale_x, and the same for v with scale_y. "Quarter turn, wider" gives 32768 + 128 *
    // 256 * 256 / 512 = 49152 for u and 32768 - 32768 = 0 for v. Negative results appear with
    // 65536 added: -2795.52 rounds to -2796 and is listed as 62740.
    const Case cases[] = {
        {"eighth turn, wider", 32, 128, 128, 0, 0, 512, 256, 362, 181, -181, 181, 21184, 51968},
        {"eighth turn, taller", 32, 128, 128, 0, 0, 256, 512, 181, 362, -362, 362, 55936, 51968},
        {"quarter turn, wider", 64, 128, 128, 0, 0, 512, 256, 0, 256, -256, 0, 49152, 0},
        {"quarter turn, middle square", 64, 64, 64, 64, 64, 128, 384, 0, 384, -384, 0, 16384,
         16384},
        // u_start 6744.75 rounds up.
        {"eighth turn back, small corner", -32, 32, 32, 32, 32, 300, 200, 212, -141, 141, 141, 6745,
         16384},
        // Pixel (100, 20) shows texel (70, 25): u_start 90 * 256, v_start -75 * 256.
        {"quarter turn, pivot and offsets per axis", 64, 100, 20, -30, 5, 256, 256, 0, 256, -256, 0,
         23040, 46336},
        // u_start 2800.5: ties go to even.
        {"eighth turn, tie", 32, 2, 1, 10, 20, 512, 256, 362, 181, -181, 181, 2800, 4833},
        // u_start -2795.52 and v_start 1258.24.
        {"eighth turn back, everything per axis", -32, 3, 40, 7, -9, 300, 200, 212, -141, 141, 141,
         62740, 1258},
    };
    for (const auto& c : cases) {
        // The table lists the angle first, but RotationParams takes it after the two pivots. The
        // fields share one type, so a wrong order here would still compile.
        RotationParams p{c.pivot_x,  c.pivot_y, c.angle,  c.offset_x,
                         c.offset_y, c.scale_x, c.scale_y};
        const fx::RotationSetup s = fx::rotation_setup(p);
        EXPECT_EQ(s.du_dx, c.du_dx) << c.what;
        EXPECT_EQ(s.dv_dx, c.dv_dx) << c.what;
        EXPECT_EQ(s.du_dy, c.du_dy) << c.what;
        EXPECT_EQ(s.dv_dy, c.dv_dy) << c.what;
        EXPECT_EQ(s.u_start, c.u_start) << c.what;
        EXPECT_EQ(s.v_start, c.v_start) << c.what;
    }
}

// The fast mapper and the reference share the set-up, so this picture is checked against texels
// stepped by hand: angle 32, scales 512 and 256, pivot (2, 1), offsets (10, 20) give steps
// (362, 181) per pixel and (-181, 181) per row from (2800, 4833); 2800.5 rounds to even.
TEST(RotatedTexture, UnequalAxesMapTheseTexels) {
    auto src = std::make_unique<Texture>();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Each texel holds its own column and row, so an output pixel tells directly which
            // texel was fetched.
            std::uint8_t* t = src->at(x, y);
            t[0] = std::uint8_t(x), t[1] = std::uint8_t(y), t[2] = 0, t[3] = 0;
        }
    struct Texel {
        int column, row;
    };
    // Five pixels a row: one group of four and one left over.
    const Texel expected[2][5] = {{{10, 18}, {12, 19}, {13, 20}, {15, 21}, {16, 21}},
                                  {{10, 19}, {11, 20}, {13, 21}, {14, 21}, {15, 22}}};
    using Mapper = void (*)(const Texture&, std::span<std::uint8_t>, RotationParams&);
    // The Mapper type also selects the overload of draw_rotated_texture that writes to a span with
    // the stride taken from the parameters.
    const std::pair<const char*, Mapper> mappers[] = {
        {"fast", fx::draw_rotated_texture}, {"reference", fx::reference::draw_rotated_texture}};
    for (const auto& [name, map] : mappers) {
        // The last row needs only its 5 drawn pixels, not the full stride, so 7 + 5 pixels are the
        // smallest buffer that holds the rectangle.
        std::vector<std::uint8_t> out(4 * (7 + 5), 0xEE);  // stride 7
        // Built anew for each mapper, because drawing uses height as its row counter and leaves it
        // at 0.
        RotationParams p{2, 1, 32, 10, 20, 512, 256, 5, 2, 7};
        map(*src, std::span(out), p);
        for (int r = 0; r < 2; ++r)
            for (int x = 0; x < 5; ++x) {
                const std::uint8_t* d = out.data() + (r * 7 + x) * 4;
                EXPECT_EQ(d[0], expected[r][x].column) << name << " row " << r << " pixel " << x;
                EXPECT_EQ(d[1], expected[r][x].row) << name << " row " << r << " pixel " << x;
            }
    }
}

TEST(RotatedTexture, WholePictureTurns) {
    std::mt19937 rng(8);
    auto src = random_buffer<Texture>(rng);
    struct Case {
        const char* what;
        std::int16_t angle;
        // These two functions give the source column and row expected at destination pixel (x, y).
        int (*col)(int x, int y);
        int (*row)(int x, int y);
    };
    // In the quarter turn u starts at 65536 and falls by 256 per row, so the column is 256 - y;
    // the mask turns the 256 of row 0 into column 0.
    const Case cases[] = {
        {"angle 0 copies", 0, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {"quarter turn", 64, [](int, int y) { return (256 - y) & 255; },
         [](int x, int) { return x; }},
        {"half turn mirrors about the pivot", 128, [](int x, int) { return (256 - x) & 255; },
         [](int, int y) { return (256 - y) & 255; }},
    };
    for (const auto& c : cases) {
        auto dst = std::make_unique<Texture>();
        RotationParams p{128, 128, c.angle, 0, 0, 256, 256, 256, 256, 256};
        fx::draw_rotated_texture(*src, *dst, 0, 0, p);
        EXPECT_EQ(p.height, 0) << c.what;
        // Mismatches are counted and checked once, so a broken mapper gives one failure per case
        // and not one per pixel.
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                wrong += !same_pixel(dst->at(x, y), src->at(c.col(x, y), c.row(x, y)));
        EXPECT_EQ(wrong, 0) << c.what;
        EXPECT_TRUE(same_pixel(dst->at(128, 128), src->at(128, 128))) << c.what;
    }
}

TEST(RotatedTexture, MiddleSquareLeavesTheBorder) {
    std::mt19937 rng(9);
    auto src = random_buffer<Texture>(rng);
    auto dst = random_buffer<Texture>(rng);
    // The destination starts as noise, so writes outside the square show up against this copy.
    const auto before = std::make_unique<Texture>(*dst);
    RotationParams p{64, 64, 37, 64, 64, 256, 256, 128, 128, 256};
    fx::draw_rotated_texture(*src, *dst, 64, 64, p);
    int border_changed = 0, inside_changed = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool inside = x >= 64 && x < 192 && y >= 64 && y < 192;
            const bool changed = !same_pixel(dst->at(x, y), before->at(x, y));
            (inside ? inside_changed : border_changed) += changed;
        }
    EXPECT_EQ(border_changed, 0);
    // A drawn texel may happen to equal the one it replaces, so the test asks for more than 14745
    // of the 16384 pixels to change and not for all of them.
    EXPECT_GT(inside_changed, 128 * 128 * 9 / 10);
    // The pivot, rectangle pixel (64, 64), shows texel (128, 128) at any angle.
    EXPECT_TRUE(same_pixel(dst->at(128, 128), src->at(128, 128)));
}

TEST(RotatedTexture, RectangleStartsAtColumnXRowY) {
    std::mt19937 rng(12);
    auto src = random_buffer<Texture>(rng);
    auto dst = std::make_unique<Texture>();
    const std::uint8_t blank[4] = {0, 0, 0, 0};
    // Angle 0 and pivot (0, 0): rectangle pixel (i, j) shows texel (i, j).
    RotationParams p{0, 0, 0, 0, 0, 256, 256, 8, 4, 256};
    // The position (16, 80) and the size 8 x 4 differ between the axes, so exchanging x and y
    // anywhere would move or reshape the rectangle and fail the test.
    fx::draw_rotated_texture(*src, *dst, 16, 80, p);
    int outside_changed = 0, inside_wrong = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool inside = x >= 16 && x < 24 && y >= 80 && y < 84;
            if (inside)
                inside_wrong += !same_pixel(dst->at(x, y), src->at(x - 16, y - 80));
            else
                outside_changed += !same_pixel(dst->at(x, y), blank);
        }
    EXPECT_EQ(inside_wrong, 0);
    EXPECT_EQ(outside_changed, 0);
}

TEST(RotatedTexture, RectangleThatDoesNotFitDrawsNothing) {
    std::mt19937 rng(10);
    auto src = random_buffer<Texture>(rng);
    // That is 3 * 10 + 8 = 38 pixels. A fifth row would need 4 * 10 + 8 = 48, so the whole
    // rectangle is refused and not cut short.
    std::vector<std::uint8_t> small(4 * (3 * 10 + 8), 0x55);  // room for 4 rows of 8, stride 10
    struct Case {
        const char* what;
        std::int16_t width, height, stride;
        bool drawn;
    };
    const Case cases[] = {
        {"exact fit", 8, 4, 10, true},
        {"one row too many", 8, 5, 10, false},
        {"width 0 is 65536", 0, 1, 10, false},
        {"negative stride", 8, 2, -10, false},
    };
    for (const auto& c : cases) {
        // The fitting case writes to the buffer, so it is refilled before each case.
        std::fill(small.begin(), small.end(), 0x55);
        RotationParams p{0, 0, 10, 0, 0, 256, 256, c.width, c.height, c.stride};
        fx::draw_rotated_texture(*src, std::span(small), p);
        const bool drawn =
            std::any_of(small.begin(), small.end(), [](auto b) { return b != 0x55; });
        EXPECT_EQ(drawn, c.drawn) << c.what;
        // The row counter ends at 0 even when the rectangle is refused, so callers can't use it to
        // tell whether anything was drawn.
        EXPECT_EQ(p.height, 0) << c.what;
    }
}

TEST(RotatedTexture, EveryLevelEqualsReferenceOnRandomInputs) {
    std::mt19937 rng(11);
    auto src = random_buffer<Texture>(rng);
    for (int i = 0; i < 40; ++i) {
        const std::int16_t width = std::int16_t(1 + rng() % 256);
        // Lies between width and 256, so rows never overlap: for width 200 the added part is 0 to
        // 56.
        const std::int16_t stride = std::int16_t(width + rng() % (257 - width));
        // The last row needs only width pixels, hence the + 1: width 200 and stride 256 give 65336
        // / 256 + 1 = 256 rows.
        const int max_rows = (65536 - width) / stride + 1;  // rows that fit a texture
        const std::int16_t height = std::int16_t(1 + rng() % max_rows);
        // Values inside braces are evaluated from left to right, so the seed fixes which random
        // number goes to which field.
        RotationParams p{std::int16_t(rng() % 300),
                         std::int16_t(rng() % 300),
                         std::int16_t(rng()),
                         std::int16_t(int(rng() % 200) - 100),
                         std::int16_t(int(rng() % 200) - 100),
                         std::int16_t(64 + rng() % 512),
                         std::int16_t(64 + rng() % 512),
                         width,
                         height,
                         stride};
        RotationParams q = p;
        auto before = random_buffer<Texture>(rng);
        // Both mappers start from the same noise, so the comparison also covers pixels outside the
        // rectangle, which must keep their old bytes.
        auto slow = std::make_unique<Texture>(*before);
        fx::reference::draw_rotated_texture(*src, std::span(slow->bytes), q);
        for (const base::simd::Level level : base::simd::runnable_levels()) {
            // Each level needs its own copy of the parameters, since the call before has counted
            // height down to 0.
            RotationParams f = p;
            auto fast = std::make_unique<Texture>(*before);
            fx::detail::draw_rotated_texture(level, *src, std::span(fast->bytes), f);
            ASSERT_EQ(fast->bytes, slow->bytes)
                << "case " << i << " angle " << q.angle << " " << base::simd::level_name(level);
            EXPECT_EQ(f.height, 0);
        }
    }
}

}  // namespace
