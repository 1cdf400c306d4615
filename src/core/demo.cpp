// Start-up and shut-down in their fixed order, and the buffers every scene draws into.
#include "core/demo.h"

#include <cstring>

#include "core/assets.h"
#include "core/frame.h"
#include "core/music.h"
#include "core/platform.h"
#include "core/sync_count.h"
#include "fx/polar_maps.h"
#include "gfx/sine_tables.h"
#include "host/keyboard.h"
#include "host/options.h"
#include "video/video.h"

namespace core {

namespace {

// Module data: the scenes and the asset preparation receive it by reference.
Buffers buffers;
Assets assets;
// The program's one random sequence; only the texture generators draw from it.
gfx::RandomState random_state;

// --dump-assets: the prepared buffers go to files and the program ends before the music.
[[noreturn]] void dump_and_exit(const std::string& directory) {
    const std::string error = dump_assets(directory, buffers, assets);
    if (!error.empty()) fatal_exit("    \xFE Dump failed: " + error + "\r\n");
    print_text("    \xFE Assets written to " + directory + "\r\n");
    exit_program(0);
}

template <typename T>
T* allocate_as() {
    return reinterpret_cast<T*>(allocate_buffer(sizeof(T)));
}

// The show until the scene timeline takes its place: empty frames until Esc.
[[noreturn]] void run_show(Buffers&) {
    for (;;) end_frame(FrameOrder::retrace_first);
}

}  // namespace

std::uint8_t* allocate_buffer(std::size_t size) {
    Block block = alloc_block(size);
    if (block.data == nullptr) fatal_exit("    \xFE Allocate memory ERROR!!!\r\n");
    // A block may be a reused one: every 4-byte word is cleared.
    std::memset(block.data, 0, size / 4 * 4);
    return block.data;
}

void allocate_buffers(Buffers& b) {
    b.scratch_texture_a = allocate_as<gfx::Texture>();
    b.scratch_texture_b = allocate_as<gfx::Texture>();
    for (auto& texture : b.gen_texture) texture = allocate_as<gfx::Texture>();
    b.point_list = allocate_as<fx::PointCloud>();
    b.height_map = allocate_as<gfx::ByteMap>();
    b.plane_table = allocate_as<gfx::PlaneTable>();
    b.small_polar_map = allocate_as<fx::SmallPolarMap>();
    b.lens_map = allocate_as<fx::LensMap>();
    b.title_texture = allocate_as<gfx::Texture>();
    b.distortion_grid = allocate_buffer(kDistortionGridBytes);
    for (auto& screen : b.work_screen) screen = allocate_as<gfx::ScreenBuffer>();
    b.distance_map = allocate_buffer(kDistanceMapBytes);
}

void demo_main() {
    // 1. Keys typed before the start are not taken for a frame's key.
    flush_keyboard();
    // 2.
    gfx::init_trig_tables();
    // 3.
    allocate_buffers(buffers);
    // 4.
    prepare_assets(buffers, assets, random_state);
    if (const auto& dir = host::options().dump_assets_dir; !dir.empty()) dump_and_exit(dir);
    // 5. Banner, sound device line, module load.
    music_init();
    // 6.
    install_tick_timer();
    sync_count = 0;
    // 7.
    video::video_init();
    video::video_set_mode();
    // 8.
    music_start();
    // 9. From here on Ctrl-C, SIGTERM and closing the window end the show like Esc.
    host::set_quit_acts_as_esc(true);
    reset_tick_count();
    run_show(buffers);
}

void shut_down() {
    compute_frame_rate();
    music_stop();
    remove_tick_timer();
    video::video_restore();
    print_frame_rate();
    exit_program(0);
}

}  // namespace core
