// Asset preparation: repeatable, order-bound, and refusing pictures it cannot use.
#include "core/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bmp_files.h"
#include "core/demo.h"
#include "core/pictures.h"
#include "fake_platform.h"
#include "formats/bmp.h"
#include "gfx/sine_tables.h"
#include "gfx/texture_gen.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_program;

// Every prepared buffer's bytes, in a fixed order.
std::vector<std::vector<std::uint8_t>> snapshot(const core::Buffers& b, const core::Assets& a) {
    std::vector<std::vector<std::uint8_t>> s;
    auto add = [&](const auto& grid) { s.emplace_back(grid.bytes.begin(), grid.bytes.end()); };
    for (auto* t : b.gen_texture) add(*t);
    add(*b.scratch_texture_a), add(*b.title_texture), add(*b.height_map);
    add(*b.small_polar_map), add(*b.lens_map), add(*b.work_screen[2]);
    for (auto* t : {a.tex_gandzia, a.tex_plamy, a.tex_sun, a.tex_logo, a.tex_p3, a.img_p1,
                    a.tex_forestmo, a.img_tib})
        add(*t);
    add(*a.img_ufoflow);
    s.emplace_back(b.distance_map, b.distance_map + core::kDistanceMapBytes);
    const auto* points = reinterpret_cast<const std::uint8_t*>(b.point_list->points.data());
    s.emplace_back(points, points + std::size_t(a.point_count) * 6);
    return s;
}

// The generated data folder, through the test platform.
platform::Platform& data() {
    static testing_support::FakePlatform machine(SUNRISE_DATA_DIR);
    return machine.platform;
}

// One set of buffers for the tests of this file. Like the program's own, these blocks live until
// the process ends.
struct Prepared {
    core::Buffers buffers;
    core::Assets assets;
};
Prepared& prepared_buffers() {
    static Prepared p;
    if (p.buffers.scratch_texture_a == nullptr) core::allocate_buffers(data().console, p.buffers);
    return p;
}

TEST(PrepareAssets, TwoRunsFromTheSameRandomStateAreBitIdentical) {
    gfx::init_trig_tables();
    core::Buffers& buffers = prepared_buffers().buffers;
    core::Assets& assets = prepared_buffers().assets;

    gfx::RandomState first_random;
    core::prepare_assets(data(), buffers, assets, first_random);
    const auto first = snapshot(buffers, assets);
    // Scribble over a texture and a map: the second run must rebuild, not keep, them.
    buffers.gen_texture[3]->bytes.fill(0x5A);
    assets.tex_sun->bytes.fill(0xA5);
    gfx::RandomState second_random;
    core::prepare_assets(data(), buffers, assets, second_random);
    EXPECT_EQ(second_random.value, first_random.value);
    EXPECT_TRUE(snapshot(buffers, assets) == first);
    EXPECT_GT(assets.point_count, 0);
}

using gfx::load_pixel;

// Where the copied and tiled pictures land, checked against the pictures themselves decoded with
// the 1-bit colours each is loaded with.
TEST(PrepareAssets, PicturesLandWhereTheyAreComposed) {
    gfx::init_trig_tables();
    Prepared& p = prepared_buffers();
    gfx::RandomState random;
    core::prepare_assets(data(), p.buffers, p.assets, random);
    constexpr std::uint32_t kLeafGreen = 0x00108010;  // (16, 128, 16)

    // The leaf: rows 64..191 mirror it left to right (columns 0..127, 126..0, then 1); the bands
    // above and below keep the leaf green the texture was filled with.
    const formats::BmpImage leaf = core::load_bmp(data(), "gandzia.bmp", {0x0010FF10, kLeafGreen});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int sx = x < 128 ? x : (x < 255 ? 254 - x : 1);
            const std::uint32_t want =
                (y < 64 || y >= 192) ? kLeafGreen : load_pixel(leaf.row(y - 64) + sx * 4);
            ASSERT_EQ(load_pixel(p.assets.tex_gandzia->at(x, y)), want) << x << "," << y;
        }

    // The silhouettes: copied unblurred to (64, 64), black around them.
    const std::pair<const char*, const gfx::Texture*> framed[] = {
        {"forestmo.bmp", p.assets.tex_forestmo},
        {"forestti.bmp", p.assets.tex_forestti},
        {"forestru.bmp", p.assets.tex_forestru},
    };
    for (const auto& [name, texture] : framed) {
        const formats::BmpImage image = core::load_bmp(data(), name, {0x0010FF10, 0x00055005});
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const bool in = x >= 64 && x < 192 && y >= 64 && y < 192;
                const std::uint32_t want = in ? load_pixel(image.row(y - 64) + (x - 64) * 4) : 0;
                ASSERT_EQ(load_pixel(texture->at(x, y)), want) << name << " " << x << "," << y;
            }
    }

    // The pictures kept as decoded.
    EXPECT_TRUE(std::equal(p.assets.img_tib->bytes.begin(), p.assets.img_tib->bytes.end(),
                           core::load_bmp(data(), "tib.bmp", {}).pixels.begin()));
    EXPECT_TRUE(std::equal(p.assets.img_ufoflow->bytes.begin(), p.assets.img_ufoflow->bytes.end(),
                           core::load_bmp(data(), "UFOflow.bmp", {}).pixels.begin()));
}

TEST(PrepareAssets, GeneratedTexturesDependOnThePlaceInTheRandomSequence) {
    gfx::init_trig_tables();
    std::vector<std::unique_ptr<gfx::Texture>> in_order, shifted;
    std::array<gfx::Texture*, 9> a{}, b{};
    for (int i = 0; i < 9; ++i) {
        a[i] = in_order.emplace_back(std::make_unique<gfx::Texture>()).get();
        b[i] = shifted.emplace_back(std::make_unique<gfx::Texture>()).get();
    }
    gfx::RandomState random_a, random_b;
    gfx::generate_startup_textures(a, random_a);
    gfx::next_random(random_b);  // one draw taken out of turn
    gfx::generate_startup_textures(b, random_b);
    int differing = 0;
    for (int i = 0; i < 9; ++i) differing += a[i]->bytes != b[i]->bytes;
    // The striped textures 2 and 7 draw no random numbers; every other one changes.
    EXPECT_EQ(differing, 7);
}

// A copy of the generated data folder in which one file is removed or replaced.
struct DataCopy {
    fs::path dir = testing_support::make_temp_dir("sunrise-data");
    DataCopy() { fs::copy(SUNRISE_DATA_DIR, dir, fs::copy_options::recursive); }
    ~DataCopy() { fs::remove_all(dir); }
    std::string run(const std::string& args, int& exit_code) const {
        auto r = run_program("PROGRAM --headless --raw-console --auto --ticks 5 --data '" +
                                 dir.string() + "' " + args,
                             20);
        exit_code = r.exit_code;
        return r.out;
    }
};

TEST(PrepareAssets, MissingPictureStopsBeforeTheSoundDevice) {
    DataCopy data;
    fs::remove(data.dir / "plamy.bmp");
    int exit_code = 0;
    const std::string out = data.run("", exit_code);
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(out, "    \xFE File Not Found : PLAMY.BMP\r\n");
}

TEST(PrepareAssets, PictureOfTheWrongSizeIsRefusedWithTheSizeItNeeds) {
    struct Case {
        const char* replaced;
        const char* by;
        std::string line;
    };
    const Case cases[] = {
        {"p1.bmp", "palma.bmp",
         "    \xFE Picture p1.bmp must be 256 x 256 pixels, not 128 x 128\r\n"},
        {"UFOflow.bmp", "mog.bmp",
         "    \xFE Picture UFOflow.bmp must be 320 x 200 pixels, not 256 x 256\r\n"},
        {"slonko2.bmp", "gandzia2.bmp",
         "    \xFE Picture slonko2.bmp must be 128 x 128 pixels, not 64 x 64\r\n"},
        {"plamy.bmp", "ve'nor.bmp",
         "    \xFE Picture plamy.bmp must be 256 x 64 or taller pixels, not 128 x 64\r\n"},
    };
    for (const Case& c : cases) {
        DataCopy data;
        fs::copy_file(data.dir / c.by, data.dir / c.replaced, fs::copy_options::overwrite_existing);
        int exit_code = 0;
        EXPECT_EQ(data.run("", exit_code), c.line) << c.replaced;
        EXPECT_EQ(exit_code, 1) << c.replaced;
    }
}

// The start-up writes "jamajka sun" four times as high at (40, 96) of a 256 x 256 texture, which
// leaves room for glyphs of 19 x 40; a font that overran it wrote past the texture or crashed,
// and one too short for a row a glyph wrote no text at all.
TEST(PrepareAssets, FontThatDoesNotFitTheTextsIsRefusedWithTheSizesItMayHave) {
    struct Case {
        int width, height;
        int exit_code;
    };
    const Case cases[] = {{10, 943, 1}, {16384, 230, 1}, {10, 22, 1}, {19, 942, 0}};
    for (const Case& c : cases) {
        DataCopy data;
        const std::size_t stride = (std::size_t(c.width) + 31) / 32 * 4;
        const auto strip = testing_support::make_bmp(
            {.width = c.width,
             .height = c.height,
             .bits = 1,
             .palette = {0, 0, 0, 0, 255, 255, 255, 0},
             .pixels = testing_support::Bytes(stride * std::size_t(c.height), 0)});
        std::ofstream(data.dir / "fnt_a.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(strip.data()), std::streamsize(strip.size()));
        int exit_code = -1;
        const std::string out = data.run("", exit_code);
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(exit_code, c.exit_code) << size << ":\n" << out;
        if (c.exit_code == 1) {
            EXPECT_EQ(
                out,
                "    \xFE Font fnt_a.bmp must be 1 to 19 pixels wide and 23 to 942 high, not " +
                    size + "\r\n");
        }
    }
}

TEST(DumpAssets, WritesEveryBufferAndAPreviewThenExits) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-dump");
    auto r = run_program("PROGRAM --headless --raw-console --data '" SUNRISE_DATA_DIR
                         "' --dump-assets '" +
                             dir.string() + "'",
                         20);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "    \xFE Assets written to " + dir.string() + "\r\n");
    struct Expected {
        const char* name;
        std::uintmax_t size;
        bool png;
    };
    const Expected files[] = {
        {"sine_table_8", 320, false},
        {"sine_table_16", 1280, false},
        {"gen_texture_0", 262144, true},
        {"gen_texture_8", 262144, true},
        {"scratch_texture_a", 262144, true},
        {"height_map", 65536, true},
        {"plane_table", 150 * 1280, false},
        {"small_polar_map", 6400, true},
        {"lens_map", 32000, true},
        {"distance_map", 64000, true},
        {"title_texture", 262144, true},
        {"work_screen_2", 256000, true},
        {"tex_plamy", 262144, true},
        {"tex_logo", 262144, true},
        {"img_p1", 262144, true},
        {"img_wmogr", 256000, true},
        {"img_ufoflow", 256000, true},
    };
    for (const Expected& f : files) {
        EXPECT_EQ(fs::file_size(dir / (std::string(f.name) + ".bin")), f.size) << f.name;
        EXPECT_EQ(fs::exists(dir / (std::string(f.name) + ".png")), f.png) << f.name;
    }
    const auto points = fs::file_size(dir / "point_list.bin");
    EXPECT_TRUE(points > 0 && points % 6 == 0) << points;
    fs::remove_all(dir);

    auto bad = run_program("PROGRAM --headless --raw-console --data '" SUNRISE_DATA_DIR
                           "' --dump-assets /proc/forbidden",
                           20);
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.out.find("    \xFE Dump failed: cannot create /proc/forbidden"),
              std::string::npos)
        << bad.out;
}

}  // namespace
