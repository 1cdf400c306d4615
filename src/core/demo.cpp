// Start-up and shut-down in their fixed order, and the buffers every scene draws into.
#include "core/demo.h"

#include <algorithm>
#include <span>

#include "core/files.h"
#include "core/music.h"
#include "core/sync_count.h"
#include "gfx/sine_tables.h"
#include "video/test_card.h"

namespace core {

namespace {

template <typename T>
T* allocate_as(platform::Console& console) {
    return reinterpret_cast<T*>(allocate_buffer(console, sizeof(T)));
}

// The engine's set-up, or the program ends: a mode choice the menu cannot take (an answer given
// in advance that is not on the list) is a usage error, exit code 2; anything else a start-up
// failure with its console line.
void start_video(platform::Console& console, video::Engine& engine) {
    const video::Result r = video::video_init(engine);
    if (r.ok) return;
    if (r.exit_code == 2) {
        // Every console line is whole here; the line for the user goes to stderr after it.
        console.flush();
        throw platform::Exit{2, "sunrise: " + r.error};
    }
    platform::fatal_exit(console, "      \xFE " + r.error + "\r\n");
}

}  // namespace

void allocate_buffers(platform::Console& c, Buffers& b) {
    b.scratch_texture_a = allocate_as<gfx::Texture>(c);
    b.scratch_texture_b = allocate_as<gfx::Texture>(c);
    for (auto& texture : b.gen_texture) texture = allocate_as<gfx::Texture>(c);
    b.point_list = allocate_as<fx::PointCloud>(c);
    b.height_map = allocate_as<gfx::ByteMap>(c);
    b.plane_table = allocate_as<gfx::PlaneTable>(c);
    b.small_polar_map = allocate_as<fx::SmallPolarMap>(c);
    b.lens_map = allocate_as<fx::LensMap>(c);
    b.title_texture = allocate_as<gfx::Texture>(c);
    b.distortion_grid = allocate_buffer(c, kDistortionGridBytes);
    for (auto& screen : b.work_screen) screen = allocate_as<gfx::ScreenBuffer>(c);
    b.distance_map = allocate_buffer(c, kDistanceMapBytes);
}

Demo::Demo(platform::Platform& platform, const DemoSettings& settings)
    : platform(platform),
      settings(settings),
      strips(settings.threads),
      video_console(platform.console, platform.keyboard),
      video(platform.machine, video_console, settings.video, settings.answers),
      pacing(platform, video, settings.tick_limit) {
    video.strips = &strips;
}

void Demo::prepare() {
    // 1. Keys typed before the start are not taken for a frame's key.
    pacing.flush_keyboard();
    // 2.
    gfx::init_trig_tables();
    // 3.
    allocate_buffers(platform.console, buffers);
    // 4.
    prepare_assets(platform, buffers, assets, random_state);
}

void Demo::start() {
    // 5. Banner, sound device line, module load.
    music_init(platform, settings.module_file);
    // 6.
    install_tick_timer(platform);
    sync_count = 0;
    // 7.
    start_video(platform.console, video);
    video::video_set_mode(video);
    // 8.
    music_start(platform);
    // 9. From here on Ctrl-C, SIGTERM and closing the window end the show like Esc.
    platform.keyboard.set_show_running(true);
    reset_tick_count();
}

void Demo::shut_down() {
    pacing.compute_frame_rate();
    const std::string music_failure = music_stop(platform);
    remove_tick_timer(platform);
    video::video_restore(video);
    print_frame_rate(platform.console, pacing.frame_count);
    // The show has run, but what it was asked to keep of it was not kept.
    if (!music_failure.empty())
        platform::fatal_exit(platform.console, "    \xFE " + music_failure + "\r\n");
}

namespace {

// The buffers the scenes draw over: their bytes, as one list of spans.
std::vector<std::span<std::uint8_t>> drawn_over(Buffers& b, gfx::ScreenBuffer& frame) {
    std::vector<std::span<std::uint8_t>> spans;
    for (gfx::ScreenBuffer* screen : b.work_screen) spans.emplace_back(screen->bytes);
    spans.emplace_back(b.scratch_texture_a->bytes);
    spans.emplace_back(b.scratch_texture_b->bytes);
    spans.emplace_back(b.height_map->bytes);
    spans.emplace_back(b.distortion_grid, kDistortionGridBytes);
    spans.emplace_back(frame.bytes);
    return spans;
}

}  // namespace

void Demo::keep_show_start() {
    show_start_.clear();
    for (std::span<std::uint8_t> bytes : drawn_over(buffers, frame()))
        show_start_.insert(show_start_.end(), bytes.begin(), bytes.end());
    projection_at_start_ = projection;
}

void Demo::restart_show(const std::function<void()>& rewind_time) {
    remove_tick_timer(platform);
    platform.music.stop();
    rewind_time();
    install_tick_timer(platform);
    sync_count = 0;
    sync_seen = 0;
    sync_tick = 0;
    music_start(platform);
    reset_tick_count();
    const std::uint8_t* kept = show_start_.data();
    for (std::span<std::uint8_t> bytes : drawn_over(buffers, frame())) {
        if (kept + bytes.size() > show_start_.data() + show_start_.size()) break;
        std::copy_n(kept, bytes.size(), bytes.begin());
        kept += bytes.size();
    }
    projection = projection_at_start_;
}

void run_test_card(platform::Platform& platform, const DemoSettings& settings,
                   const std::function<bool()>& after_frame) {
    video::PlatformConsole console(platform.console, platform.keyboard);
    video::Engine engine(platform.machine, console, settings.video, settings.answers);
    FramePacing pacing(platform, engine);
    pacing.flush_keyboard();
    start_video(platform.console, engine);
    video::video_set_mode(engine);
    platform.keyboard.set_show_running(true);
    video::draw_test_card(*video::frame(engine));
    for (std::uint32_t frames = 0;; ++frames) {
        if (settings.tick_limit && frames >= *settings.tick_limit) break;
        video::wait_retrace(engine.pc);
        video::video_present(engine);
        if (pacing.peek_key().scan == platform::kScanEsc) break;
        if (after_frame && !after_frame()) break;
    }
    video::video_restore(engine);
}

}  // namespace core
