// Asset preparation in its fixed order, and the dump of every prepared buffer.
#include "core/assets.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/pictures.h"
#include "core/texts.h"
#include "formats/bmp.h"
#include "fx/glow.h"
#include "fx/point_cloud.h"
#include "fx/polar_maps.h"
#include "fx/sprite.h"
#include "fx/vortex.h"
#include "gfx/plane.h"
#include "gfx/sine_tables.h"
#include "gfx/texture_blur.h"
#include "gfx/texture_gen.h"
#include "gfx/texture_grey.h"
#include "gfx/tiles.h"

namespace core {

namespace {

// The loader's colours for 1-bit pictures (0x00RRGGBB): set bits bright green, clear bits a
// darker green (gandzia) or a deep green (every later picture).
constexpr std::uint32_t kBrightGreen = 0x0010FF10;
constexpr std::uint32_t kLeafGreen = 0x00108010;
constexpr std::uint32_t kDeepGreen = 0x00055005;

// Work done on a thread of its own beside the caller's, and waited for however the caller's part
// ends (a missing file ends the start-up with an exception). Where no thread can start (the web
// page's build has none) the work is done at once, on the caller's.
class Beside {
  public:
    template <class Work>
    explicit Beside(Work work) {
        try {
            thread_ = std::thread([this, work] {
                try {
                    work();
                } catch (...) {
                    failure_ = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            work();
        }
    }
    ~Beside() {
        if (thread_.joinable()) thread_.join();
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    void join() {
        if (thread_.joinable()) thread_.join();
        if (failure_) std::rethrow_exception(failure_);
    }

  private:
    std::thread thread_;
    std::exception_ptr failure_;
};

// A fresh zero-filled slot. A second preparation (tests, benchmarks) reuses the slot it has,
// cleared, so the result is the same and the platform's block count does not grow.
template <typename T>
T* fresh_slot(platform::Console& console, T*& slot) {
    if (slot == nullptr)
        slot = reinterpret_cast<T*>(allocate_buffer(console, sizeof(T)));
    else
        slot->bytes.fill(0);
    return slot;
}

// A replaced picture of the wrong size would be read past its end by the composing steps and
// by the scenes that use it as a whole texture or screen, so it is refused with its size (from
// its headers, before its pixels are decoded). The minimum height is for plamy.bmp, of which
// only the top 64 rows are read.
formats::BmpImage load_picture(platform::Platform& p, const char* name,
                               const formats::BmpColours& colours, int width, int height,
                               bool taller_allowed = false) {
    const auto check = [&](int image_width, int image_height) {
        if (image_width == width &&
            (image_height == height || (taller_allowed && image_height > height)))
            return;
        std::string line =
            "    \xFE Picture " + std::string(name) + " must be " + std::to_string(width) + " x " +
            std::to_string(height) + (taller_allowed ? " or taller" : "") + " pixels, not " +
            std::to_string(image_width) + " x " + std::to_string(image_height) + "\r\n";
        platform::fatal_exit(p.console, line);
    };
    return load_bmp(p, name, colours, check);
}

template <typename T>
void keep_decoded(platform::Platform& p, T*& slot, const char* name,
                  const formats::BmpColours& colours) {
    formats::BmpImage image = load_picture(p, name, colours, T::kWidth, T::kHeight);
    std::memcpy(fresh_slot(p.console, slot)->bytes.data(), image.pixels.data(), T::kBytes);
}

void fill_pixels(gfx::Texture& texture, std::uint32_t colour) {
    std::uint8_t pixel[4];
    std::memcpy(pixel, &colour, 4);
    for (std::size_t i = 0; i < gfx::Texture::kBytes; i += 4)
        std::memcpy(&texture.bytes[i], pixel, 4);
}

// A picture copied into a texture of its own with its top-left at (column, row). A height of
// 256 is passed as the byte count 0, which the copy takes as 256.
void compose_copy(platform::Platform& p, gfx::Texture*& slot, const char* name,
                  const formats::BmpColours& colours, int width, int height, int column, int row) {
    formats::BmpImage image = load_picture(p, name, colours, width, height);
    gfx::copy_rect(image.pixels.data(), fresh_slot(p.console, slot)->at(column, row),
                   std::uint8_t(width), std::uint8_t(height), std::uint16_t(width), 256);
}

}  // namespace

void prepare_assets(platform::Platform& p, Buffers& b, Assets& a, gfx::RandomState& random) {
    // The effects' kept values, made now rather than in the first frames that ask, on a thread
    // of their own: they read and write nothing else, and take about as long as each of the
    // other two parts. The distortion grid's corners (scenes 2, 3, 18 and 19) are its columns
    // 8 * (14 - i) for i up to 40 and rows 8 * (20 - j) for j up to 25, each field's moved by
    // up to 32 either way.
    Beside kept([] {
        fx::prepare_polar_points(-240, 144, -72, 192);
        fx::prepare_vortex();
    });
    // 5. The generated textures (seventeen calls on the one random sequence) and 7. the height
    // map made from the first. They read and write nothing the other steps do, and only they
    // draw from `random`, so they are made on a thread of their own while this one goes on: the
    // bytes are the same. That thread also gives the buffers only the show writes their pages
    // (fresh zero pages cost a fault at their first write).
    Beside generated([&b, &random] {
        for (gfx::ScreenBuffer* screen : {b.work_screen[1], b.work_screen[3], b.work_screen[4],
                                          b.work_screen[5], b.work_screen[6], b.work_screen[7]})
            screen->bytes.fill(0);
        b.scratch_texture_b->bytes.fill(0);
        std::fill_n(b.distortion_grid, kDistortionGridBytes, std::uint8_t(0));
        gfx::generate_startup_textures(b.gen_texture, random);
        gfx::texture_to_grey(*b.gen_texture[0], *b.height_map);
    });
    formats::BmpColours colours;
    // 1. The font; it leaves the 1-bit colours set to black and white.
    a.font = load_font(p, "fnt_a.bmp", gfx::kFontAlphabet, text_glyph_room(), colours);

    // 2. and 3. The leaf, mirrored into the middle band of a leaf-green texture.
    colours = {kBrightGreen, kLeafGreen};
    fresh_slot(p.console, a.tex_gandzia);
    fill_pixels(*a.tex_gandzia, kLeafGreen);
    {
        formats::BmpImage leaf = load_picture(p, "gandzia.bmp", colours, 128, 128);
        gfx::mirror_tile(leaf.pixels.data(), a.tex_gandzia->at(0, 64), 128, 128, 128, 256, 128);
    }
    colours = {kBrightGreen, kDeepGreen};

    // 4. The other pictures, in this order.
    compose_copy(p, a.tex_gandzia2, "gandzia2.bmp", colours, 64, 64, 32, 32);
    gfx::blur_texture(*a.tex_gandzia2, *a.tex_gandzia2, 1);

    fresh_slot(p.console, a.tex_plamy);
    {
        formats::BmpImage spots = load_picture(p, "plamy.bmp", colours, 256, 64, true);
        gfx::mirror_tile(spots.pixels.data(), a.tex_plamy->bytes.data(), 64, 64, 256, 256, 256);
    }

    compose_copy(p, a.tex_palma, "palma.bmp", colours, 128, 128, 64, 64);
    gfx::blur_texture_keyed(*a.tex_palma, 1, 0);
    compose_copy(p, a.tex_sun, "slonko2.bmp", colours, 128, 128, 64, 64);
    gfx::blur_texture_keyed(*a.tex_sun, 1, 0);

    compose_copy(p, a.tex_logo_sharp, "ve'nor.bmp", colours, 128, 64, 64, 96);
    fresh_slot(p.console, a.tex_logo);
    gfx::blur_texture(*a.tex_logo_sharp, *a.tex_logo, 1);

    compose_copy(p, a.tex_p3, "p3.bmp", colours, 64, 256, 96, 0);
    gfx::add_colour_run_keyed(a.tex_p3->bytes.data(), gfx::Texture::kPixels, 0x004F3030, 0);
    gfx::blur_texture(*a.tex_p3, *a.tex_p3, 1);

    keep_decoded(p, a.img_p1, "p1.bmp", colours);

    compose_copy(p, a.tex_forestmo, "forestmo.bmp", colours, 128, 128, 64, 64);
    compose_copy(p, a.tex_forestti, "forestti.bmp", colours, 128, 128, 64, 64);
    compose_copy(p, a.tex_forestru, "forestru.bmp", colours, 128, 128, 64, 64);

    keep_decoded(p, a.img_mog, "mog.bmp", colours);
    keep_decoded(p, a.img_rud, "rud.bmp", colours);
    keep_decoded(p, a.img_tib, "tib.bmp", colours);
    keep_decoded(p, a.img_wmogr, "wmogr.bmp", colours);
    keep_decoded(p, a.img_ufoflow, "UFOflow.bmp", colours);

    // 5. and 7. (made beside the rest, above).

    // 6. The sky plane (the second, larger table of the original is never read, so not built).
    gfx::build_plane_table(*b.plane_table, gfx::PlaneParams{150, 16, 7000});

    // 8. (The two full-screen polar maps are read by no scene and not built.)
    // 9. and 10.
    fx::build_polar_map(b.small_polar_map->bytes, 64, 50, 0, 0, 3000);
    fx::build_lens_map(b.lens_map->bytes, 160, 100, 80, 50, 40, 25);

    // 11. and 12. The two texts.
    b.title_texture->bytes.fill(0);
    write_placed_text(a.font, kTitleText, *b.title_texture);
    gfx::blur_texture(*b.title_texture, *b.title_texture, 1);
    b.scratch_texture_a->bytes.fill(0);
    write_placed_text(a.font, kCloudText, *b.scratch_texture_a);

    // 13. The text cloud of the last scene.
    a.point_count = std::uint16_t(fx::build_point_cloud(b.scratch_texture_a->bytes, 256, 100, 10,
                                                        -50, -5, 0, 0, *b.point_list));

    // 14. The distance map: a full polar map built in a work screen, its depth bytes kept.
    {
        std::span<std::uint8_t> scratch(b.work_screen[0]->bytes.data(), 320 * 200 * 2);
        fx::build_polar_map(scratch, 320, 200, 0, 0, 0);
        for (std::size_t i = 0; i < kDistanceMapBytes; ++i) b.distance_map[i] = scratch[2 * i + 1];
    }

    // 15. The glow layer.
    b.work_screen[2]->bytes.fill(0);
    fx::draw_radial_glow(*b.work_screen[2], 60, 170, 12, 255, 255, 255);
    // The photo wall's six pictures are drawn as a stack on this thread, the show's.
    fx::prepare_sprite_stack(6);
    generated.join();
    kept.join();
}

}  // namespace core

namespace core {

std::vector<DumpItem> dump_items(const Buffers& b, const Assets& a) {
    using Preview = DumpItem::Preview;
    std::vector<DumpItem> items;
    const auto bin = [&](std::string name, const void* data, std::size_t size) {
        items.push_back({std::move(name), {static_cast<const std::uint8_t*>(data), size}});
    };
    const auto picture = [&](std::string name, const auto& grid) {
        using Grid = std::decay_t<decltype(grid)>;
        items.push_back(
            {std::move(name),
             {grid.bytes.data(), Grid::kBytes},
             Grid::kPitch == std::size_t(Grid::kWidth) ? Preview::kGrey : Preview::kBgrx,
             Grid::kWidth,
             Grid::kHeight,
             Grid::kPitch});
    };
    const auto coord_map = [&](std::string name, const auto& map) {
        using Map = std::decay_t<decltype(map)>;
        items.push_back({std::move(name),
                         {map.bytes.data(), Map::kBytes},
                         Preview::kCoordMap,
                         Map::kWidth,
                         Map::kHeight,
                         std::size_t(Map::kWidth) * 2});
    };
    bin("sine_table_8", gfx::sine_table_8.data(), sizeof gfx::sine_table_8);
    bin("sine_table_16", gfx::sine_table_16.data(), sizeof gfx::sine_table_16);
    for (std::size_t i = 0; i < b.gen_texture.size(); ++i)
        picture("gen_texture_" + std::to_string(i), *b.gen_texture[i]);
    picture("scratch_texture_a", *b.scratch_texture_a);
    picture("height_map", *b.height_map);
    bin("plane_table", b.plane_table->entries.data(),
        std::size_t(b.plane_table->rows) * gfx::kPlaneWidth * 4);
    coord_map("small_polar_map", *b.small_polar_map);
    coord_map("lens_map", *b.lens_map);
    items.push_back(
        {"distance_map", {b.distance_map, kDistanceMapBytes}, Preview::kGrey, 320, 200, 320});
    picture("title_texture", *b.title_texture);
    bin("point_list", b.point_list->points.data(), std::size_t(a.point_count) * 6);
    picture("work_screen_2", *b.work_screen[2]);
    const std::pair<const char*, const gfx::Texture*> textures[] = {
        {"tex_gandzia", a.tex_gandzia},
        {"tex_gandzia2", a.tex_gandzia2},
        {"tex_plamy", a.tex_plamy},
        {"tex_palma", a.tex_palma},
        {"tex_sun", a.tex_sun},
        {"tex_logo", a.tex_logo},
        {"tex_p3", a.tex_p3},
        {"img_p1", a.img_p1},
        {"tex_forestmo", a.tex_forestmo},
        {"tex_forestti", a.tex_forestti},
        {"tex_forestru", a.tex_forestru},
        {"img_mog", a.img_mog},
        {"img_rud", a.img_rud},
        {"img_tib", a.img_tib},
    };
    for (const auto& [name, texture] : textures) picture(name, *texture);
    picture("img_wmogr", *a.img_wmogr);
    picture("img_ufoflow", *a.img_ufoflow);
    return items;
}

}  // namespace core
