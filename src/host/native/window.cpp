// The SDL2 window and its presenter thread: the card's picture scaled crisply to 4:3 at each
// refresh, and the window's events and keys.
#include "host/native/window.h"

#include <SDL.h>
#include <glob.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/machine/clock.h"
#include "host/machine/pause.h"
#include "host/native/fullscreen.h"
#include "host/native/key_table.h"
#include "host/native/keyboard.h"
#include "host/native/overlay.h"
#include "host/native/present_log.h"
#include "host/native/present_timing.h"
#include "host/native/screenshot.h"
#include "host/native/sharp_scale.h"
#include "host/native/window_manager.h"

namespace host {

PictureRect picture_rect(int window_width, int window_height, int picture_width, int picture_height,
                         bool square_pixels) {
    PictureRect r;
    if (window_width <= 0 || window_height <= 0 || picture_width <= 0 || picture_height <= 0)
        return r;
    // The shown height for a shown width: a 4:3 monitor, or the picture's own shape.
    const double shape = square_pixels ? double(picture_height) / picture_width : 0.75;
    const int n = std::min(window_width / picture_width,
                           int(std::floor(window_height / (picture_width * shape))));
    if (n >= 1) {
        r.w = picture_width * n;  // whole multiples across; rows as 4:3 asks
        r.h = int(std::lround(r.w * shape));
    } else {  // a window smaller than the picture: fit it
        r.w = std::min(window_width, int(window_height / shape));
        r.h = std::min(window_height, int(std::lround(r.w * shape)));
    }
    r.x = (window_width - r.w) / 2;
    r.y = (window_height - r.h) / 2;
    return r;
}

WindowSize window_size(int scale, bool square_pixels, int usable_width, int usable_height) {
    const int rows = square_pixels ? 200 : 240;  // per scale step, 320 across
    const bool known = usable_width > 0 && usable_height > 0;
    WindowSize size;
    if (scale <= 0) {
        // Picked: four fifths of the desktop leave room for its panels and the window's frame.
        size.scale =
            known ? std::max(1, std::min(usable_width * 4 / 5 / 320, usable_height * 4 / 5 / 240))
                  : 2;
    } else {
        size.scale = scale;
        if (known && (320 * scale > usable_width || rows * scale > usable_height)) {
            size.scale = std::min(usable_width / 320, usable_height / rows);
            size.clamped = true;
        }
    }
    if (size.scale >= 1) {
        size.width = 320 * size.scale;
        size.height = rows * size.scale;
    } else {  // a desktop smaller than the picture: the largest window of its shape
        size.width = std::min(usable_width, usable_height * 320 / rows);
        size.height = size.width * rows / 320;
    }
    return size;
}

namespace {

// The drivers SDL falls back to when no display opens: they show nothing.
bool shows_nothing(const char* driver) {
    for (const char* none : {"offscreen", "dummy", "evdev"})
        if (driver && std::strcmp(driver, none) == 0) return true;
    return false;
}

// Without a runtime folder libwayland cannot reach a compositor, and it says so on stderr
// before SDL goes on to the next driver: a run without a display would print two lines. The
// user's own choice of driver stays as it is.
void leave_out_unreachable_wayland() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((chosen && *chosen) || (runtime && *runtime) || (wayland && wayland[0] == '/')) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::strcmp(name, "wayland") == 0) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// True when the renderer draws through OpenGL on the processor (Mesa's llvmpipe or softpipe, as
// under Xvfb): then every texture copy and the presentation run on this machine's cores, at
// several times the cost of the scaled picture written straight into the window's own surface.
bool draws_gl_on_the_processor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name =
        get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strstr(name, software)) return true;
    return false;
}

// Whether a graphics card could draw for this program: one shows itself as a device node (the
// kernel's DRM nodes, NVIDIA's own). Without one, OpenGL can only be drawn on the processor,
// and trying it (Mesa loads its LLVM-based driver) costs a window's start-up some 60 ms of
// processor time for nothing.
bool a_graphics_card_is_there() {
#if defined(__linux__)
    for (const char* pattern : {"/dev/dri/renderD*", "/dev/dri/card*", "/dev/nvidia[0-9]*"}) {
        glob_t found{};
        const bool any = glob(pattern, GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0;
        globfree(&found);
        if (any) return true;
    }
    return false;
#else
    return true;
#endif
}

platform::Exit no_window(const std::string& why) {
    return platform::Exit{1, "sunrise: no window (" + why + "); --headless runs without one"};
}

// Why SDL found only a driver that shows nothing.
std::string why_nothing_shows(const char* driver) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return std::string("SDL's ") + driver + " driver shows nothing";
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (x11 && *x11) return std::string("the display ") + x11 + " cannot be opened";
    if (wayland && *wayland) return std::string("the display ") + wayland + " cannot be opened";
    return "no display: DISPLAY is not set";
}

}  // namespace

namespace {

using Steady = std::chrono::steady_clock;

// Places for finished pictures. The presenter takes one by swapping it out, so the show's
// thread always finds a free place; four keep the few newest that refreshes choose from.
constexpr std::size_t kPlaces = 4;
// A refresh of the presenter's own waits for a picture that is due at most this long.
constexpr std::uint64_t kWaitPastDue = kTickPeriod / 2;
// A refresh of the display waits for a picture that is due until this long before it comes.
constexpr auto kVblankLead = std::chrono::microseconds(1500);
// While the clock stands still (a pause) the presenter looks at the window this often.
constexpr auto kPausedLook = std::chrono::milliseconds(20);

// What a finished picture is: the display frame it belongs to (clock counts) and, for the
// show's frames, the frame's number and the tick it was drawn for.
struct Label {
    std::uint64_t frame = 0;
    std::optional<std::uint32_t> number;
    std::optional<std::uint16_t> tick;
    // To be shown at once, whatever the time (a paused show's picture, a step's).
    bool at_once = false;
};

struct Place {
    Picture picture;
    std::optional<Label> label;  // none: free, or being written
    std::uint64_t serial = 0;    // the order of writing; the oldest place is written next
};

enum class Command { kNone, kOpen, kClose, kQuit };

// How the presenter keeps time: the display's refreshes, waited for by the renderer, or its own
// at the display's rate (or the card's).
enum class Pacing { kVblank, kOwn };

double steady_ns(Steady::time_point t) {
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

Steady::time_point steady_at(double ns) {
    return Steady::time_point(std::chrono::nanoseconds(std::int64_t(ns)));
}

// Surfaces whose pixels are stored blue, green, red, fourth byte, as the card's picture.
bool stores_bgrx(const SDL_PixelFormat* format) {
    return format->format == SDL_PIXELFORMAT_RGB888 || format->format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

struct Window::Impl {
    WindowOptions options;

    // --- Shared by the show's thread and the presenter, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake_presenter;  // a command; a picture while one is awaited
    std::condition_variable command_done;
    Command command = Command::kNone;
    bool started = false;  // the video subsystem is up, or `failure` says why not
    std::string failure;   // why the last command failed; empty when it did not
    std::array<Place, kPlaces> places;
    std::uint64_t serials = 0;
    bool fed = false;               // the show's frames come, so the retraces are not read
    Label last_frame;               // the show's last frame handed over
    bool awaiting_picture = false;  // the presenter waits for a picture that is due
    bool rewound = false;           // the clock went back: the presenter starts its time anew
    PresentLog* log = nullptr;
    std::vector<std::string> overlay_lines;
    std::uint64_t overlay_serial = 0;  // counts the changes of overlay_lines
    std::thread thread;

    // --- The presenter's own.
    SDL_Window* window = nullptr;
    // An accelerated renderer, or SDL's software one where the window's surface cannot be had;
    // none: the scaled picture goes straight into the window's surface.
    SDL_Renderer* renderer = nullptr;
    bool renderer_scales = false;            // it scales on a graphics card, not on the processor
    bool renderer_waits = false;             // its presentation waits for the display's refresh
    SDL_Texture* picture_texture = nullptr;  // the card's picture, one texel a pixel
    SDL_Texture* big_texture = nullptr;  // the picture enlarged by whole factors, sampled linearly
    SDL_Texture* sharp_texture = nullptr;  // the picture at its shown size, scaled here
    int picture_w = 0, picture_h = 0, big_w = 0, big_h = 0, sharp_w = 0, sharp_h = 0;
    bool texture_stale = true;  // the textures do not hold `shown` yet
    SDL_Surface* surface = nullptr;
    int surface_w = 0, surface_h = 0;
    SharpScaler scaler;
    std::vector<SharpScaler::Rows> written;  // the shown rows the scaler drew
    std::vector<SDL_Rect> bands;             // and where they are in the window
    std::vector<std::uint8_t> converted;     // the scaled picture, for a surface of another format
    Picture shown;                           // what the display shows (width 0: black)
    std::optional<Label> shown_label;
    Picture overlaid;  // the same with the overlay drawn over it, when that is on
    std::vector<std::string> overlay_drawn;  // the lines of the overlay drawn, and their serial
    std::uint64_t overlay_drawn_serial = 0;
    bool overlay_was_shown = false;
    bool title_paused = false;
    Picture before;  // the picture shown before it, to find the rows that changed
    std::vector<std::uint8_t> changed_rows;  // of `shown` against `before`, one byte a row
    bool redraw = false;  // something is to be drawn: a new picture, or the window changed
    bool whole = true;    // resized, uncovered or toggled: the whole picture is wanted again
    bool screenshot_pending = false;
    Fullscreen fullscreen;
    Pacing pacing = Pacing::kOwn;
    std::optional<OwnRefreshes> own;
    std::optional<VblankClock> vblank;

    // --- The show's thread.

    // Hands a command to the presenter and waits until it is carried out; why it failed.
    std::string ask(Command c) {
        std::unique_lock lock(mutex);
        command_done.wait(lock, [&] { return command == Command::kNone; });
        command = c;
        wake_presenter.notify_all();
        command_done.wait(lock, [&] { return command == Command::kNone; });
        return failure;
    }

    // The card's picture into the oldest place, then labelled for the presenter.
    void put(VesaCard& card, const Label& label) {
        Place* place = nullptr;
        {
            std::lock_guard lock(mutex);
            place = &places[0];
            for (Place& p : places)
                if (p.serial < place->serial) place = &p;
            place->label.reset();
            place->serial = ++serials;
        }
        card.read_picture(place->picture);
        std::lock_guard lock(mutex);
        place->label = label;
        if (awaiting_picture || label.at_once) wake_presenter.notify_all();
    }

    void forget_pictures() {
        std::lock_guard lock(mutex);
        for (Place& p : places) {
            p.label.reset();
            p.serial = 0;
        }
    }

    // --- The presenter.

    void run() {
        const std::string why = start_video();
        {
            std::lock_guard lock(mutex);
            failure = why;
            started = true;
        }
        command_done.notify_all();
        if (!why.empty()) {
            // SDL's own per-thread data (its error text) goes with the thread, which is not
            // one of SDL's.
            SDL_TLSCleanup();
            return;
        }
        for (;;) {
            Command c;
            {
                std::unique_lock lock(mutex);
                if (!window) wake_presenter.wait(lock, [&] { return command != Command::kNone; });
                c = command;
            }
            if (c == Command::kNone) {
                step();
                continue;
            }
            std::string result;
            if (c == Command::kOpen)
                result = open();
            else
                close();
            {
                std::lock_guard lock(mutex);
                failure = result;
                command = Command::kNone;
            }
            command_done.notify_all();
            if (c == Command::kQuit) break;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_TLSCleanup();
    }

    // The video subsystem: a run that cannot show a window ends before it starts. Empty, or why.
    std::string start_video() {
        // The host's own handlers take Ctrl-C and SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Keep the desktop's compositor: it shows each finished picture whole where the window
        // cannot wait for the display itself.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, options.vsync ? "1" : "0");
        leave_out_unreachable_wayland();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
        const char* driver = SDL_GetCurrentVideoDriver();
        if (shows_nothing(driver)) {
            const std::string why = why_nothing_shows(driver);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return why;
        }
        return {};
    }

    // Empty, or why no window could be made.
    std::string open() {
        shown = Picture{};
        shown_label.reset();
        redraw = whole = true;
        if (window) return {};
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
        WindowSize size = window_size(options.scale, options.square_pixels, usable.w, usable.h);
        // Hidden until it has its size and place, fullscreen or not.
        window =
            SDL_CreateWindow("Sunrise", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window) return SDL_GetError();
        choose_drawing();
        if (!renderer && !SDL_GetWindowSurface(window)) {
            // No surface of its own: SDL's software renderer draws into the window.
            renderer =
                SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            if (!renderer) {
                const std::string why = SDL_GetError();
                close();
                return why;
            }
        }
        if (options.scale > 0 && usable.w > 0) {
            // A scale of the user's must leave the window's frame on the desktop too.
            const WindowManager frame = ask_window_manager(window, true);
            const WindowSize framed = window_size(options.scale, options.square_pixels,
                                                  usable.w - frame.left - frame.right,
                                                  usable.h - frame.top - frame.bottom);
            if (framed.width != size.width || framed.height != size.height) {
                size = framed;
                SDL_SetWindowSize(window, size.width, size.height);
                SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
            if (size.clamped)
                std::fprintf(stderr,
                             "sunrise: --scale %d does not fit the desktop (%d x %d): the "
                             "window is %d x %d\n",
                             options.scale, usable.w, usable.h, size.width, size.height);
        }
        SDL_SetWindowMinimumSize(window, 160, 100);
        fullscreen.forget();
        if (options.fullscreen) set_fullscreen(true);
        SDL_ShowWindow(window);
        SDL_ShowCursor(fullscreen.on() ? SDL_DISABLE : SDL_ENABLE);
        choose_pacing();
        redraw = whole = true;
        return {};
    }

    // An accelerated renderer that scales on a graphics card (and waits for the display's
    // refresh when asked to); OpenGL drawn on the processor is left for the window's surface.
    void choose_drawing() {
        const Uint32 wait = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer =
            a_graphics_card_is_there()
                ? SDL_CreateRenderer(window, -1,
                                     SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | wait)
                : nullptr;
        if (renderer && draws_gl_on_the_processor(renderer)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
        // Without one, the window's own surface, shown without OpenGL.
        if (!renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_RendererInfo info{};
        renderer_scales = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                          (info.flags & SDL_RENDERER_ACCELERATED);
        renderer_waits = renderer_scales && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    }

    // The display's refresh rate in whole hertz; 0 when it does not say (Xvfb).
    int display_hz() {
        SDL_DisplayMode mode{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        if (SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
        return std::max(0, mode.refresh_rate);
    }

    // The presenter's own refreshes: at the display's rate when it keeps to the display, at
    // the card's own when the display does not say or is about as fast.
    double own_period(int hz) const {
        if (!options.vsync || hz <= 0) return double(kTickPeriod);
        const double period = double(kPitHz) / hz;
        return about_the_card_rate(period) ? double(kTickPeriod) : period;
    }

    void choose_pacing() {
        const int hz = display_hz();
        vblank.reset();
        own.reset();
        if (renderer_waits) {
            pacing = Pacing::kVblank;
            vblank.emplace(1e9 / (hz > 0 ? hz : 60));
        } else {
            pacing = Pacing::kOwn;
            own.emplace(own_period(hz));
        }
    }

    void set_fullscreen(bool on) {
        if (on == fullscreen.on()) return;
        fullscreen.set(window, on, options.vsync);
        SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
        redraw = whole = true;
    }

    void destroy_textures() {
        for (SDL_Texture* t : {picture_texture, big_texture, sharp_texture})
            if (t) SDL_DestroyTexture(t);
        picture_texture = big_texture = sharp_texture = nullptr;
        picture_w = picture_h = big_w = big_h = sharp_w = sharp_h = 0;
        texture_stale = true;
    }

    void close() {
        destroy_textures();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        surface = nullptr;
        surface_w = surface_h = 0;
        shown = Picture{};
        shown_label.reset();
    }

    // One refresh: the window's events, then the picture whose time has come.
    void step() {
        pump();
        start_anew_if_rewound();
        show_paused(pause_requested());
        if (overlay_changed()) redraw = whole = true;
        bool at_once = false;
        {
            std::lock_guard lock(mutex);
            at_once = at_once_waiting();
        }
        // Shown at once, as a paused show asks; the refreshes' time means nothing then, and the
        // same picture again (asked for over and over while paused) is no new one.
        if (at_once && take(0, Steady::now(), 0) && redraw) {
            put_out();
            note_shown(std::nullopt);
        }
        if (pacing == Pacing::kVblank)
            step_with_display();
        else
            step_on_own_clock();
    }

    // Sleeps until the clock reaches `due`; false when woken for a command, or after a short
    // look while the clock stands still.
    bool sleep_until(std::uint64_t due) {
        std::unique_lock lock(mutex);
        for (;;) {
            if (command != Command::kNone || rewound || at_once_waiting()) return false;
            if (clock_paused()) {
                wake_presenter.wait_for(lock, kPausedLook);
                return false;
            }
            if (clock().now() >= due) return true;
            wake_presenter.wait_until(lock, real_time_of(due));
        }
    }

    bool at_once_waiting() const {
        for (const Place& p : places)
            if (p.label && p.label->at_once) return true;
        return false;
    }

    std::optional<std::uint64_t> newest_frame() const {
        std::optional<std::uint64_t> newest;
        for (const Place& p : places)
            if (p.label && !p.label->at_once && (!newest || p.label->frame > *newest))
                newest = p.label->frame;
        return newest;
    }

    // The picture a refresh at `refresh` shows, when it is not the one shown: waits until
    // `give_up` for a picture that is due, then swaps it in. False when the shown one stays.
    bool take(std::uint64_t refresh, Steady::time_point give_up, double period) {
        std::unique_lock lock(mutex);
        const std::optional<std::uint64_t> newest = newest_frame();
        if (later_picture_due(newest, refresh) && !clock_paused()) {
            awaiting_picture = true;
            wake_presenter.wait_until(lock, give_up, [&] {
                return command != Command::kNone || newest_frame() != newest;
            });
            awaiting_picture = false;
        }
        std::array<std::optional<std::uint64_t>, kPlaces> frames;
        for (std::size_t i = 0; i < kPlaces; ++i)
            if (places[i].label && !places[i].label->at_once) frames[i] = places[i].label->frame;
        const bool steady = about_the_card_rate(period) && shown_label && !shown_label->at_once;
        // kPlaces: none.
        std::size_t i =
            picture_for_refresh(
                frames, refresh,
                steady ? std::optional<std::uint64_t>(shown_label->frame) : std::nullopt)
                .value_or(kPlaces);
        // Never back to an older picture than the one shown, also when that one was shown at
        // once: a paused show's step leaves its frame queued behind the copy shown at once, and
        // a refresh would otherwise put out the step before it for a moment.
        if (i < kPlaces && shown_label && places[i].label->frame <= shown_label->frame) i = kPlaces;
        // A picture to show at once goes before any: the newest of them.
        for (std::size_t k = 0; k < kPlaces; ++k)
            if (places[k].label && places[k].label->at_once &&
                (i == kPlaces || !places[i].label->at_once || places[k].serial > places[i].serial))
                i = k;
        if (i == kPlaces) return false;
        Place& place = places[i];
        // The new picture is shown, the one shown before is kept to compare with, and the
        // place gets the spare buffer.
        std::swap(place.picture, before);
        std::swap(shown, before);
        shown_label = place.label;
        place.label.reset();
        place.serial = 0;
        lock.unlock();
        // Only the rows that changed are drawn again; the same pixels again (a still picture)
        // need nothing drawn at all.
        if (before.width != shown.width || before.height != shown.height) {
            whole = true;
        } else if (!whole) {
            changed_rows.assign(std::size_t(shown.height), 0);
            const std::size_t row = std::size_t(shown.width) * 4;
            bool any = false;
            for (std::size_t y = 0; y < changed_rows.size(); ++y) {
                changed_rows[y] = std::memcmp(shown.bgrx.data() + y * row,
                                              before.bgrx.data() + y * row, row) != 0;
                any = any || changed_rows[y];
            }
            if (!any) return true;
        }
        texture_stale = true;
        redraw = true;
        return true;
    }

    void step_on_own_clock() {
        const std::uint64_t due = own->due();
        if (redraw && shown.width > 0) put_out();  // at once, not at the next refresh
        if (!sleep_until(due)) return;
        pump();
        {
            std::lock_guard lock(mutex);
            if (const std::optional<std::uint64_t> newest = newest_frame()) own->follow(*newest);
        }
        if (own->due() != due) return;  // moved to keep step with the frames
        const bool fresh = take(due, real_time_of(due + kWaitPastDue), own->period());
        if (redraw) put_out();
        if (fresh) note_shown(own->index());
        own->advance(clock().now());
    }

    void step_with_display() {
        const double next = vblank->next();
        const bool fresh = take(counts_at(steady_at(next)), steady_at(next) - kVblankLead,
                                vblank->period() * kPitHz / 1e9);
        put_out();  // every refresh: the renderer's presentation is what waits for it
        const std::int64_t refresh = vblank->observe(steady_ns(Steady::now()));
        if (fresh) note_shown(std::uint64_t(refresh));
        if (!vblank->waits()) {
            // The renderer said it would wait for the display and does not: the presenter's own
            // clock keeps the display's rate instead.
            renderer_waits = false;
            choose_pacing();
        }
    }

    // After a jump the clock counts from the show's start again: the presenter's own refreshes
    // start anew, and the next picture the show finishes is shown whatever it follows.
    void start_anew_if_rewound() {
        {
            std::lock_guard lock(mutex);
            if (!rewound) return;
            rewound = false;
        }
        if (shown_label) {
            shown_label->frame = 0;
            shown_label->at_once = true;
        }
        if (own) own.emplace(own->period());
    }

    // The title says so while the show is paused.
    void show_paused(bool paused) {
        if (paused == title_paused) return;
        title_paused = paused;
        SDL_SetWindowTitle(window, paused ? "Sunrise (paused)" : "Sunrise");
    }

    // True when the overlay went on or off, or its lines changed, since it was last drawn.
    bool overlay_changed() {
        const bool on = overlay_shown();
        std::lock_guard lock(mutex);
        const bool changed =
            on != overlay_was_shown || (on && overlay_serial != overlay_drawn_serial);
        overlay_was_shown = on;
        if (on) {
            overlay_drawn = overlay_lines;
            overlay_drawn_serial = overlay_serial;
        }
        return changed;
    }

    // The picture to scale: the shown one, or a copy of it with the overlay over it (whose rows
    // are then all drawn again: what did not change under the overlay may have in it).
    const Picture& picture_to_show() {
        if (!overlay_was_shown || overlay_drawn.empty() || shown.width <= 0) return shown;
        overlaid = shown;
        draw_overlay(overlaid, overlay_drawn);
        whole = true;
        return overlaid;
    }

    // A line in the log for the show's frame put out (the pictures before its first frame, as
    // the black one the window opens with, are no frame of the show).
    void note_shown(std::optional<std::uint64_t> refresh) {
        if (!shown_label || !shown_label->tick) return;
        const std::uint64_t us = std::uint64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - clock_start())
                .count());
        std::lock_guard lock(mutex);
        if (log)
            log->shown(us, pacing == Pacing::kOwn && !options.vsync ? std::nullopt : refresh,
                       shown_label->number, shown_label->tick);
    }

    // The shown picture into the window, and out to the display.
    void put_out() {
        if (renderer)
            draw_with_renderer();
        else
            draw_into_surface();
        redraw = false;
        whole = false;
    }

    void draw_into_surface() {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s) return;
        const bool new_surface = s != surface || s->w != surface_w || s->h != surface_h;
        if (new_surface) {
            surface = s;
            surface_w = s->w;
            surface_h = s->h;
            SDL_FillRect(s, nullptr, 0);
            whole = true;
        }
        if (shown.width <= 0) {
            SDL_UpdateWindowSurface(window);
            return;
        }
        const PictureRect r =
            picture_rect(s->w, s->h, shown.width, shown.height, options.square_pixels);
        if (r.w <= 0 || r.h <= 0) return;
        scaler.prepare(shown.width, shown.height, r.w, r.h);
        const Picture& p = picture_to_show();
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        auto* pixels = static_cast<std::uint8_t*>(s->pixels);
        std::uint8_t* at = pixels + std::size_t(r.y) * std::size_t(s->pitch) +
                           std::size_t(r.x) * s->format->BytesPerPixel;
        const std::uint8_t* scaled = at;
        std::size_t pitch = std::size_t(s->pitch);
        const std::uint8_t* changed = whole ? nullptr : changed_rows.data();
        if (stores_bgrx(s->format)) {
            scaler.scale_changed(p.bgrx.data(), changed, at, pitch, written);
        } else {
            converted.resize(std::size_t(r.w) * r.h * 4);
            scaler.scale_changed(p.bgrx.data(), changed, converted.data(), std::size_t(r.w) * 4,
                                 written);
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, converted.data(), r.w * 4,
                              s->format->format, at, s->pitch);
            scaled = converted.data();
            pitch = std::size_t(r.w) * 4;
        }
        if (screenshot_pending) {
            screenshot_pending = false;
            save_screenshot(options.screenshot_dir, shown, scaled, r.w, r.h, pitch);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (new_surface) {
            SDL_UpdateWindowSurface(window);
            return;
        }
        // Only the bands of rows drawn go to the display.
        bands.clear();
        for (const SharpScaler::Rows& run : written)
            bands.push_back({r.x, r.y + run.first, r.w, run.end - run.first});
        if (!bands.empty()) SDL_UpdateWindowSurfaceRects(window, bands.data(), int(bands.size()));
    }

    SDL_Texture* texture(SDL_Texture*& t, int& tw, int& th, int w, int h, int access,
                         SDL_ScaleMode scale) {
        if (t && tw == w && th == h) return t;
        if (t) SDL_DestroyTexture(t);
        t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, w, h);
        tw = t ? w : 0;
        th = t ? h : 0;
        if (t) SDL_SetTextureScaleMode(t, scale);
        texture_stale = true;
        return t;
    }

    void draw_with_renderer() {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        const PictureRect r =
            picture_rect(ow, oh, shown.width, shown.height, options.square_pixels);
        const SDL_Rect dest{r.x, r.y, r.w, r.h};
        if (shown.width > 0 && r.w > 0 && r.h > 0) draw_picture(r, dest);
        if (screenshot_pending && shown.width > 0) {
            screenshot_pending = false;
            std::vector<std::uint8_t> scaled(std::size_t(r.w) * r.h * 4);
            if (SDL_RenderReadPixels(renderer, &dest, SDL_PIXELFORMAT_ARGB8888, scaled.data(),
                                     r.w * 4) == 0)
                save_screenshot(options.screenshot_dir, shown, scaled.data(), r.w, r.h,
                                std::size_t(r.w) * 4);
            else
                screenshot_not_saved(options.screenshot_dir);
        }
        SDL_RenderPresent(renderer);
    }

    // Whole multiples: the renderer's nearest-pixel copy. Between, on a graphics card: the
    // picture enlarged by whole factors with hard edges, then drawn at its size with linear
    // filtering, which is the sharp scaling; without one, the sharp scaling here and one copy.
    void draw_picture(const PictureRect& r, const SDL_Rect& dest) {
        const Picture& p = picture_to_show();
        const bool stale = texture_stale || &p != &shown;
        if (!texture(picture_texture, picture_w, picture_h, shown.width, shown.height,
                     SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest))
            return;
        if (stale || texture_stale)
            SDL_UpdateTexture(picture_texture, nullptr, p.bgrx.data(), shown.width * 4);
        texture_stale = false;
        if (r.w % shown.width == 0 && r.h % shown.height == 0) {
            SDL_RenderCopy(renderer, picture_texture, nullptr, &dest);
            return;
        }
        if (renderer_scales) {
            const int kx = (r.w + shown.width - 1) / shown.width;
            const int ky = (r.h + shown.height - 1) / shown.height;
            const bool made =
                big_texture && big_w == shown.width * kx && big_h == shown.height * ky;
            if (texture(big_texture, big_w, big_h, shown.width * kx, shown.height * ky,
                        SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear)) {
                if (!made || stale) {
                    SDL_SetRenderTarget(renderer, big_texture);
                    SDL_RenderCopy(renderer, picture_texture, nullptr, nullptr);
                    SDL_SetRenderTarget(renderer, nullptr);
                }
                texture_stale = false;
                SDL_RenderCopy(renderer, big_texture, nullptr, &dest);
                return;
            }
        }
        if (!texture(sharp_texture, sharp_w, sharp_h, r.w, r.h, SDL_TEXTUREACCESS_STREAMING,
                     SDL_ScaleModeNearest)) {
            SDL_RenderCopy(renderer, picture_texture, nullptr, &dest);
            return;
        }
        texture_stale = false;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(sharp_texture, nullptr, &pixels, &pitch) == 0) {
            scaler.prepare(shown.width, shown.height, r.w, r.h);
            scaler.scale(p.bgrx.data(), static_cast<std::uint8_t*>(pixels), std::size_t(pitch));
            SDL_UnlockTexture(sharp_texture);
        }
        SDL_RenderCopy(renderer, sharp_texture, nullptr, &dest);
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                request_quit();
            } else if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) choose_pacing();
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    redraw = whole = true;
            } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
                if (e.type == SDL_RENDER_DEVICE_RESET) destroy_textures();
                texture_stale = true;
                redraw = whole = true;
            } else if (e.type == SDL_KEYDOWN) {
                const SDL_Keysym& k = e.key.keysym;
                // The host's own keys never reach the demo.
                if (k.sym == SDLK_F11 ||
                    ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT))) {
                    if (!e.key.repeat) {
                        set_fullscreen(!fullscreen.on());
                        choose_pacing();
                    }
                } else if (k.sym == SDLK_F12) {
                    if (!e.key.repeat) {
                        screenshot_pending = true;
                        redraw = whole = true;
                    }
                } else if ((k.sym == SDLK_PAUSE || k.sym == SDLK_p) && quit_acts_as_esc()) {
                    if (!e.key.repeat) toggle_pause();
                } else if (std::optional<Key> key = bios_key(k)) {
                    const std::optional<Control> control =
                        quit_acts_as_esc() ? control_of(*key) : std::nullopt;
                    // A held arrow steps on; the other controls act once a press.
                    const bool steps =
                        control == Control::kStepForward || control == Control::kStepBack;
                    if (!control)
                        push_key(*key);
                    else if (!e.key.repeat || steps)
                        push_control(*control);
                }
            }
        }
    }
};

Window::Window(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    Impl* impl = impl_.get();
    impl->thread = std::thread([impl] { impl->run(); });
    std::string why;
    {
        std::unique_lock lock(impl->mutex);
        impl->command_done.wait(lock, [impl] { return impl->started; });
        why = impl->failure;
    }
    if (!why.empty()) {
        impl->thread.join();
        throw no_window(why);
    }
}

Window::~Window() {
    impl_->ask(Command::kQuit);
    impl_->thread.join();
}

void Window::mode_changed(VesaCard& card) {
    impl_->forget_pictures();
    if (!card.graphics()) {
        impl_->ask(Command::kClose);
        return;
    }
    const std::string why = impl_->ask(Command::kOpen);
    if (!why.empty()) throw no_window(why);
}

void Window::retrace(VesaCard& card) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->fed) return;
    }
    // The picture the retrace begins to show belongs to the frame that ends with it.
    impl_->put(card, Label{card.last_retrace_end(), std::nullopt, std::nullopt});
}

void Window::frame_presented(VesaCard& card, std::uint32_t number, std::uint16_t tick) {
    const std::uint64_t end = card.last_retrace_end();
    const Label label{end >= kTickPeriod ? end - kTickPeriod : 0, number, tick};
    {
        std::lock_guard lock(impl_->mutex);
        impl_->fed = true;
        impl_->last_frame = label;
    }
    impl_->put(card, label);
}

void Window::show_again(VesaCard& card) {
    // The card holds the show's last frame (a paused show's, a step's): shown at once, as that.
    Label label;
    {
        std::lock_guard lock(impl_->mutex);
        label = impl_->last_frame;
    }
    label.at_once = true;
    impl_->put(card, label);
}

void Window::time_rewound() {
    impl_->forget_pictures();
    std::lock_guard lock(impl_->mutex);
    impl_->rewound = true;
    impl_->wake_presenter.notify_all();
}

void Window::set_overlay(std::vector<std::string> lines) {
    std::lock_guard lock(impl_->mutex);
    if (lines == impl_->overlay_lines) return;
    impl_->overlay_lines = std::move(lines);
    ++impl_->overlay_serial;
}

void Window::log_presentation(PresentLog* log) {
    std::lock_guard lock(impl_->mutex);
    impl_->log = log;
}

}  // namespace host
