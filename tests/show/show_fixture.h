// Test support for the show: buffers and pictures with small synthetic contents, and a frame
// pacing on a virtual clock that plays sync commands at given ticks.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/assets.h"
#include "core/buffers.h"
#include "fake_platform.h"
#include "fx/glow.h"
#include "fx/point_cloud.h"
#include "fx/polar_maps.h"
#include "gfx/plane.h"
#include "gfx/sine_tables.h"
#include "gfx/texture_grey.h"
#include "gfx/types.h"
#include "show/driver.h"
#include "show/stage.h"

namespace show_testing {

// A picture with a black (transparent) border 16 texels wide and a pattern of its own inside.
template <typename Grid>
void fill_pattern(Grid& grid, int seed, bool black_border = true) {
    for (int y = 0; y < Grid::kHeight; ++y)
        for (int x = 0; x < Grid::kWidth; ++x) {
            std::uint8_t* p = grid.at(x, y);
            const bool border = black_border && (x < 16 || y < 16 || x >= Grid::kWidth - 16 ||
                                                 y >= Grid::kHeight - 16);
            p[0] = border ? 0 : std::uint8_t(seed * 37 + x * 3 + y);
            p[1] = border ? 0 : std::uint8_t(seed * 11 + (x ^ y));
            p[2] = border ? 0 : std::uint8_t(seed * 5 + x + 2 * y);
            p[3] = std::uint8_t(seed);
        }
}

// One set of buffers and pictures for a test program. Like the program's own, the blocks live
// until the process ends; reset() puts back what scenes overwrite.
struct SmallShow {
    core::Buffers buffers;
    core::Assets assets;
    std::vector<std::unique_ptr<gfx::Texture>> textures;
    std::vector<std::unique_ptr<gfx::ScreenBuffer>> screens;
    gfx::ScreenBuffer frame;
    gfx::Projection projection;
    std::atomic<std::uint32_t> sync_count{0};
    std::atomic<std::uint16_t> sync_tick{0};
    std::int16_t tweak_y = 0;

    show::Stage stage() {
        return {buffers, assets, frame, projection, sync_count, sync_tick, tweak_y};
    }

    gfx::Texture* texture(int seed) {
        textures.push_back(std::make_unique<gfx::Texture>());
        fill_pattern(*textures.back(), seed);
        return textures.back().get();
    }
    gfx::ScreenBuffer* screen(int seed) {
        screens.push_back(std::make_unique<gfx::ScreenBuffer>());
        fill_pattern(*screens.back(), seed, false);
        return screens.back().get();
    }

    SmallShow() {
        gfx::init_trig_tables();
        testing_support::RecordingConsole console;
        core::allocate_buffers(console, buffers);
        core::Assets& a = assets;
        a.tex_plamy = texture(1), a.tex_sun = texture(2), a.tex_logo = texture(3);
        a.tex_p3 = texture(4), a.img_p1 = texture(5), a.tex_forestmo = texture(6);
        a.tex_forestti = texture(7), a.tex_forestru = texture(8), a.img_mog = texture(9);
        a.img_rud = texture(10), a.img_tib = texture(11);
        a.img_wmogr = screen(12), a.img_ufoflow = screen(13);

        core::Buffers& b = buffers;
        for (int i = 0; i < 9; ++i) fill_pattern(*b.gen_texture[std::size_t(i)], 20 + i, false);
        // Dim colours for the last scene's landscape, so that its heights stay low and leave the
        // top of the screen to the sky.
        for (std::size_t i = 0; i < gfx::Texture::kBytes; ++i)
            b.gen_texture[8]->bytes[i] = std::uint8_t(b.gen_texture[8]->bytes[i] & 0x1F);
        fill_pattern(*b.title_texture, 30);
        gfx::build_plane_table(*b.plane_table, gfx::PlaneParams{150, 16, 7000});
        fx::build_polar_map(b.small_polar_map->bytes, 64, 50, 0, 0, 3000);
        fx::build_lens_map(b.lens_map->bytes, 160, 100, 80, 50, 40, 25);
        // The distance map: the depth bytes of a full-screen polar map with depth constant 0.
        std::vector<std::uint8_t> polar(2 * gfx::ScreenBuffer::kPixels);
        fx::build_polar_map(polar, 320, 200, 0, 0, 0);
        for (std::size_t i = 0; i < core::kDistanceMapBytes; ++i)
            b.distance_map[i] = polar[2 * i + 1];
        // A cloud the size of the show's text: every other pixel of 100 x 10 lit.
        std::vector<std::uint8_t> dots(100 * 10 * 4, 0);
        for (std::size_t i = 0; i < 100 * 10; i += 2) dots[4 * i] = 0xFF;
        fx::build_point_cloud(dots, 100, 100, 10, -50, -5, 0, 0, *b.point_list);
        a.point_count = std::uint16_t(b.point_list->count);
        reset();
    }

    // The state at the start of the show: black work screens (but the glow), patterns in the
    // scratch textures, black frame, the height map from its texture, the counters at 0.
    void reset() {
        for (gfx::ScreenBuffer* s : buffers.work_screen) s->bytes.fill(0);
        // What the scratch textures hold shows where the sun's turned view does not reach.
        fill_pattern(*buffers.scratch_texture_a, 40);
        fill_pattern(*buffers.scratch_texture_b, 41);
        fx::draw_radial_glow(*buffers.work_screen[2], 60, 170, 12, 255, 255, 255);
        frame.bytes.fill(0);
        gfx::texture_to_grey(*buffers.gen_texture[0], *buffers.height_map);
        projection = gfx::Projection{};
        sync_count = 0;
        sync_tick = 0;
        tweak_y = 0;
    }
};

inline SmallShow& small_show() {
    static SmallShow show;
    return show;
}

// What the pacing saw of one presented frame.
struct Shown {
    std::uint16_t tick;
    int scene;
    show::FrameOrder order;
};

// A virtual clock at one tick per frame: presenting moves it on by one tick, and the music
// raises the sync count at the ticks in sync_at. The tick bookkeeping is the tick interrupt's:
// sync_tick follows the count only when it climbs above the highest value seen.
class FakePacing : public show::Pacing {
  public:
    explicit FakePacing(SmallShow& s, std::uint16_t start = 0) : now(start), show_(s) {}

    std::uint16_t now;
    std::vector<std::uint16_t> sync_at;  // ticks of the music's sync commands
    std::int64_t esc_at_tick = -1;       // the first key poll at or after this tick is Esc
    std::vector<Shown> shown;
    std::vector<gfx::ScreenBuffer> copies;  // the presented pictures, when keep_copies
    bool keep_copies = false;
    int polls = 0;

    std::uint16_t tick() override { return now; }
    void present(show::FrameOrder order) override {
        last_order_ = order;
        advance(1);
    }
    bool poll_esc() override {
        ++polls;
        return esc_at_tick >= 0 && now >= esc_at_tick;
    }
    void presented(const show::PresentedFrame& f) override {
        shown.push_back({f.tick, f.scene, last_order_});
        if (keep_copies) copies.push_back(f.frame);
    }

    void advance(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            ++now;
            if (std::count(sync_at.begin(), sync_at.end(), now) != 0) ++show_.sync_count;
            if (sync_seen_ < show_.sync_count) {
                sync_seen_ = show_.sync_count;
                show_.sync_tick = now;
            }
        }
    }

  private:
    SmallShow& show_;
    std::uint32_t sync_seen_ = 0;
    show::FrameOrder last_order_ = show::FrameOrder::kRetraceFirst;
};

// Fourteen sync commands, close together: the music-bound scenes last a few dozen ticks.
inline const std::vector<std::uint16_t> kCloseSyncs = {5,    10,   300,  310,  800,  1000, 1050,
                                                       1300, 1550, 1700, 1850, 2100, 2150, 2300};

// The presented frames' colours by their ticks, as digests.
class DigestPacing final : public FakePacing {
  public:
    using FakePacing::FakePacing;
    void presented(const show::PresentedFrame& f) override {
        FakePacing::presented(f);
        if (!keep) return;
        std::uint64_t h = 1469598103934665603ull;  // over blue, green, red of every pixel
        for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; ++i)
            h = (h ^ (gfx::load_pixel(&f.frame.bytes[4 * i]) & 0xFFFFFFu)) * 1099511628211ull;
        digests[f.tick] = h;
    }
    bool keep = true;
    std::map<std::uint16_t, std::uint64_t> digests;
};

inline bool same_colours(const gfx::ScreenBuffer& a, const gfx::ScreenBuffer& b) {
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes; i += 4)
        if (std::memcmp(&a.bytes[i], &b.bytes[i], 3) != 0) return false;
    return true;
}

}  // namespace show_testing
