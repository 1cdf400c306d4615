// The SDL2 window: the card's picture scaled crisply to 4:3, fullscreen toggling, F12 screenshots
// and BIOS keys.
#include "host/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "host/keyboard.h"
#include "host/overlay.h"
#include "host/pause.h"
#include "host/png_file.h"

namespace host {

namespace {

struct ScanCode {
    SDL_Scancode sdl;
    std::uint8_t bios;
};

// The PC keyboard's scan codes (set 1) for the keys a BIOS reports.
constexpr ScanCode kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
    {SDL_SCANCODE_KP_ENTER, 0x1C},
};

std::optional<Key> bios_key(const SDL_Keysym& sym) {
    for (const ScanCode& s : kScanCodes) {
        if (s.sdl != sym.scancode) continue;
        Key key{s.bios, 0};
        const SDL_Keycode code = sym.sym;
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER)
            key.character = 13;
        else if (code == SDLK_ESCAPE)
            key.character = 27;
        else if (code >= 0x08 && code < 0x7F && code != SDLK_DELETE)
            key.character = std::uint8_t(code);
        if ((sym.mod & KMOD_SHIFT) && key.character >= 'a' && key.character <= 'z')
            key.character = std::uint8_t(key.character - 32);
        return key;
    }
    return std::nullopt;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Sharp scaling along one axis: the picture enlarged by the whole factor that reaches `shown`,
// with hard pixel edges, then sampled linearly at each shown pixel's centre. Only shown pixels
// where two enlarged pixels meet get a blend; the rest are one source pixel each.
struct AxisStep {
    int index = 0;      // the source pixel
    unsigned next = 0;  // weight of the pixel after it, 0..256
};

std::vector<AxisStep> sharp_axis(int source, int shown) {
    std::vector<AxisStep> steps(std::size_t(std::max(shown, 0)));
    const int k = std::max(1, (shown + source - 1) / source);
    const int big = source * k;
    for (int o = 0; o < shown; ++o) {
        const double c = std::clamp((o + 0.5) * big / shown - 0.5, 0.0, double(big - 1));
        const int e = int(c);
        const int a = e / k, b = std::min(e + 1, big - 1) / k;
        steps[o] = {a, a == b ? 0u : unsigned(std::lround((c - e) * 256))};
    }
    return steps;
}

inline std::uint32_t blend(std::uint32_t x, std::uint32_t y, unsigned w) {
    const std::uint32_t rb = ((x & 0xFF00FF) * (256 - w) + (y & 0xFF00FF) * w + 0x800080) >> 8;
    const std::uint32_t g = ((x & 0x00FF00) * (256 - w) + (y & 0x00FF00) * w + 0x008000) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00) | 0xFF000000u;
}

}  // namespace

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

std::string free_screenshot_name(const std::string& dir) {
    for (int i = 1; i <= 9999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sunrise-%04d", i);
        const std::string base = dir + "/" + name;
        if (!file_exists(base + ".png") && !file_exists(base + "-scaled.png")) return base;
    }
    return {};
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

// What the X server's window manager does for a window; nothing without one.
struct WindowManager {
    // It takes requests for fullscreen. Without a manager SDL still reports a fullscreen window
    // of the desktop's size while the window on the screen keeps its own, so the picture would
    // be drawn for a screen it does not have.
    bool fullscreen = false;
    // The frame it puts round the window, when asked for (0 when it does not say).
    int left = 0, right = 0, top = 0, bottom = 0;
};

WindowManager ask_window_manager(SDL_Window* window, bool frame) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    WindowManager manager;
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        manager.fullscreen = true;  // Wayland and the console's display do it themselves
        return manager;
    }
    ::Display* display = info.info.x11.display;
    const ::Window root = DefaultRootWindow(display);
    // One property of one window: its values as `type`, empty when there is none.
    auto property = [display](::Window w, const char* name, Atom type) {
        std::vector<unsigned long> values;
        const Atom atom = XInternAtom(display, name, True);
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (atom != None &&
            XGetWindowProperty(display, w, atom, 0, 4096, False, type, &actual, &format, &count,
                               &after, &data) == Success &&
            actual == type && format == 32 && data)
            values.assign(reinterpret_cast<unsigned long*>(data),
                          reinterpret_cast<unsigned long*>(data) + count);
        if (data) XFree(data);
        return values;
    };
    // A manager that has gone leaves its check window's id behind: asking that window is an
    // X error, which must not end the program.
    XSync(display, False);
    static bool failed;
    failed = false;
    auto* previous = XSetErrorHandler([](::Display*, XErrorEvent*) {
        failed = true;
        return 0;
    });
    const auto check = property(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    const auto again =
        check.empty() ? check : property(::Window(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (failed || again.empty() || again[0] != check[0]) return manager;

    const auto supported = property(root, "_NET_SUPPORTED", XA_ATOM);
    auto supports = [&](const char* name) {
        const Atom atom = XInternAtom(display, name, True);
        return atom != None &&
               std::find(supported.begin(), supported.end(), atom) != supported.end();
    };
    manager.fullscreen = supports("_NET_WM_STATE_FULLSCREEN");
    if (frame && supports("_NET_REQUEST_FRAME_EXTENTS")) {
        // Asked before the window shows; the answer is a property of the window.
        const ::Window w = info.info.x11.window;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        e.xclient.format = 32;
        XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
        XFlush(display);
        for (int wait = 0; wait < 50; ++wait) {
            const auto extents = property(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
            if (extents.size() == 4) {
                manager.left = int(extents[0]);
                manager.right = int(extents[1]);
                manager.top = int(extents[2]);
                manager.bottom = int(extents[3]);
                break;
            }
            SDL_Delay(5);
        }
    }
    return manager;
}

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
// several times the cost of SDL's own software renderer drawing straight into the window.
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

struct Window::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;  // the card's picture, one texel a pixel
    SDL_Texture* sharp = nullptr;  // the picture at its shown size, when that is no whole multiple
    int picture_w = 0, picture_h = 0, sharp_w = 0, sharp_h = 0;
    std::vector<AxisStep> across, down;
    std::vector<std::uint32_t> blended_row;
    bool plain_across = false;  // the shown width is the picture's: rows need no spreading
    Picture shown;              // the card's picture, decoded anew at each retrace
    Picture overlaid;           // the same with the overlay drawn over it
    std::vector<std::string> overlay_lines;
    bool screenshot_pending = false;
    // Fullscreen as asked for, and whether this window does it by hand (no window manager).
    bool fullscreen = false;
    bool fullscreen_by_hand = false;
    SDL_Rect windowed{};  // where the window was before fullscreen, to come back to
    bool title_paused = false;

    // The title says so while the show is paused.
    void show_paused(bool paused) {
        if (paused == title_paused) return;
        title_paused = paused;
        SDL_SetWindowTitle(window, paused ? "Sunrise (paused)" : "Sunrise");
    }

    // The video subsystem, at start: a run that cannot show a window ends before it starts.
    void start_video() {
        // The host's own handlers take Ctrl-C and SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Keep the desktop's compositor: it shows each finished frame whole (no tearing) while
        // the show runs at its own 70 Hz.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        leave_out_unreachable_wayland();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw no_window(SDL_GetError());
        const char* driver = SDL_GetCurrentVideoDriver();
        if (shows_nothing(driver)) {
            const std::string why = why_nothing_shows(driver);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw no_window(why);
        }
    }

    void open() {
        if (window) return;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
        WindowSize size = window_size(options.scale, options.square_pixels, usable.w, usable.h);
        // Hidden until it has its size and place, fullscreen or not.
        window =
            SDL_CreateWindow("Sunrise", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (window)
            renderer = SDL_CreateRenderer(window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer && draws_gl_on_the_processor(renderer)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            // The window's own surface, shown without OpenGL.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (window && !renderer)
            renderer =
                SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) {
            const std::string why = SDL_GetError();
            close();
            throw no_window(why);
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
        fullscreen = false;
        if (options.fullscreen) set_fullscreen(true);
        SDL_ShowWindow(window);
        SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    }

    // Fullscreen through the window manager where there is one that takes it, else a window
    // without a frame over the whole display; back to the window's own size and place.
    void set_fullscreen(bool on) {
        if (on == fullscreen) return;
        if (on) {
            SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
            SDL_GetWindowSize(window, &windowed.w, &windowed.h);
            fullscreen_by_hand = !ask_window_manager(window, false).fullscreen;
            if (fullscreen_by_hand) {
                SDL_Rect screen{};
                SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen);
                SDL_SetWindowBordered(window, SDL_FALSE);
                SDL_SetWindowPosition(window, screen.x, screen.y);
                SDL_SetWindowSize(window, screen.w, screen.h);
                SDL_RaiseWindow(window);
            } else {
                SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
        } else {
            if (fullscreen_by_hand) {
                SDL_SetWindowBordered(window, SDL_TRUE);
                SDL_SetWindowPosition(window, windowed.x, windowed.y);
            } else {
                SDL_SetWindowFullscreen(window, 0);
            }
            SDL_SetWindowSize(window, windowed.w, windowed.h);
        }
        fullscreen = on;
        SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    }

    void close() {
        if (sharp) SDL_DestroyTexture(sharp);
        if (picture) SDL_DestroyTexture(picture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        sharp = picture = nullptr;
        renderer = nullptr;
        window = nullptr;
        picture_w = picture_h = sharp_w = sharp_h = 0;
        title_paused = false;  // a new window starts with the plain title
    }

    SDL_Texture* texture(SDL_Texture*& t, int& tw, int& th, int w, int h, int access,
                         SDL_ScaleMode scale) {
        if (t && tw == w && th == h) return t;
        if (t) SDL_DestroyTexture(t);
        t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, w, h);
        tw = t ? w : 0;
        th = t ? h : 0;
        if (t) SDL_SetTextureScaleMode(t, scale);
        return t;
    }

    // The card's picture `native`, with the overlay when it is on; the screenshot's picture of
    // the card's own size is always `native`.
    void draw(const Picture& native) {
        const Picture* shown_picture = &native;
        if (overlay_shown() && !overlay_lines.empty()) {
            overlaid = native;
            draw_overlay(overlaid, overlay_lines);
            shown_picture = &overlaid;
        }
        const Picture& p = *shown_picture;
        if (!texture(picture, picture_w, picture_h, p.width, p.height, SDL_TEXTUREACCESS_STREAMING,
                     SDL_ScaleModeNearest))
            return;
        // ARGB8888 words stored little-endian are blue, green, red, alpha: the card's bytes.
        SDL_UpdateTexture(picture, nullptr, p.bgrx.data(), p.width * 4);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        const PictureRect r = picture_rect(ow, oh, p.width, p.height, options.square_pixels);
        const SDL_Rect dest{r.x, r.y, r.w, r.h};
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // Whole multiples need no more than the renderer's nearest-pixel copy; so do very
        // large pictures, whose rows of ten or more pixels hide an uneven one. Between, sharp
        // scaling on the processor keeps the renderer's work to one plain copy.
        constexpr int kLargest = 1920 * 1440;
        if ((r.w % p.width == 0 && r.h % p.height == 0) || r.w * r.h > kLargest) {
            SDL_RenderCopy(renderer, picture, nullptr, &dest);
        } else if (texture(sharp, sharp_w, sharp_h, r.w, r.h, SDL_TEXTUREACCESS_STREAMING,
                           SDL_ScaleModeNearest)) {
            scale_sharp(p, r);
            SDL_RenderCopy(renderer, sharp, nullptr, &dest);
        } else {
            SDL_RenderCopy(renderer, picture, nullptr, &dest);
        }
        if (screenshot_pending) {
            screenshot_pending = false;
            save_screenshot(native, dest);
        }
        SDL_RenderPresent(renderer);
    }

    // The picture at its shown size into the `sharp` texture, on the processor: one pass that
    // any renderer then only copies. Each shown row is a source row, or two neighbouring rows
    // blended, spread across: rows that repeat the one above are copied whole.
    void scale_sharp(const Picture& p, const PictureRect& r) {
        if (int(across.size()) != r.w || across.empty() || down.size() != std::size_t(r.h)) {
            across = sharp_axis(p.width, r.w);
            down = sharp_axis(p.height, r.h);
            plain_across = r.w == p.width;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(sharp, nullptr, &pixels, &pitch) != 0) return;
        blended_row.resize(std::size_t(p.width));
        const auto* rows = reinterpret_cast<const std::uint8_t*>(p.bgrx.data());
        for (int y = 0; y < r.h; ++y) {
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                         std::size_t(y) * pitch);
            if (y > 0 && down[y].index == down[y - 1].index && down[y].next == down[y - 1].next) {
                std::memcpy(out, reinterpret_cast<std::uint8_t*>(out) - pitch,
                            std::size_t(r.w) * 4);
                continue;
            }
            const AxisStep v = down[y];
            const std::uint8_t* a = rows + std::size_t(v.index) * p.width * 4;
            const std::uint8_t* b =
                rows + std::size_t(std::min(v.index + 1, p.height - 1)) * p.width * 4;
            blend_rows(a, b, v.next, p.width);
            if (plain_across) {
                std::memcpy(out, blended_row.data(), std::size_t(r.w) * 4);
                continue;
            }
            for (int x = 0; x < r.w; ++x) {
                const AxisStep h = across[x];
                const std::uint32_t c = blended_row[h.index];
                out[x] =
                    h.next ? blend(c, blended_row[std::min(h.index + 1, p.width - 1)], h.next) : c;
            }
        }
        SDL_UnlockTexture(sharp);
    }

    // blended_row = the two rows mixed with weight w (0..256) for b, opaque. Byte lanes, so the
    // compiler keeps the whole row in vector registers.
    void blend_rows(const std::uint8_t* a, const std::uint8_t* b, unsigned w, int width) {
        auto* out = reinterpret_cast<std::uint8_t*>(blended_row.data());
        const std::size_t n = std::size_t(width) * 4;
        if (w == 0) {
            std::memcpy(out, a, n);
        } else {
            const unsigned keep = 256 - w;
            for (std::size_t i = 0; i < n; ++i)
                out[i] = std::uint8_t((a[i] * keep + b[i] * w + 128) >> 8);
        }
        for (std::size_t i = 3; i < n; i += 4) out[i] = 0xFF;
    }

    void save_screenshot(const Picture& p, const SDL_Rect& shown) {
        const std::string base = free_screenshot_name(options.screenshot_dir);
        if (base.empty()) {
            std::fprintf(stderr,
                         "sunrise: screenshot not saved: sunrise-0001 to sunrise-9999 are all "
                         "taken in %s\n",
                         options.screenshot_dir.c_str());
            return;
        }
        std::vector<std::uint8_t> scaled(std::size_t(shown.w) * shown.h * 4);
        const bool read = SDL_RenderReadPixels(renderer, &shown, SDL_PIXELFORMAT_ARGB8888,
                                               scaled.data(), shown.w * 4) == 0;
        // Neither file replaces one that is there, even one that appeared since the name was
        // chosen; a pair that cannot be written whole is not written at all.
        const bool native =
            write_png(base + ".png", p.bgrx.data(), p.width, p.height, std::size_t(p.width) * 4,
                      PngSource::kBgrx, PngExisting::kKeep);
        const bool big = native && read &&
                         write_png(base + "-scaled.png", scaled.data(), shown.w, shown.h,
                                   std::size_t(shown.w) * 4, PngSource::kBgrx, PngExisting::kKeep);
        if (native && !big) std::remove((base + ".png").c_str());
        if (big)
            std::fprintf(stderr, "sunrise: screenshot %s.png and %s-scaled.png\n", base.c_str(),
                         base.c_str());
        else
            std::fprintf(stderr, "sunrise: screenshot not saved in %s\n",
                         options.screenshot_dir.c_str());
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                request_quit();
            } else if (e.type == SDL_KEYDOWN) {
                const SDL_Keysym& k = e.key.keysym;
                // The host's own keys never reach the demo.
                if (k.sym == SDLK_F11 ||
                    ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT))) {
                    if (!e.key.repeat) set_fullscreen(!fullscreen);
                } else if (k.sym == SDLK_F12) {
                    if (!e.key.repeat) screenshot_pending = true;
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
    impl_->start_video();
}

Window::~Window() {
    impl_->close();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::mode_changed(VesaCard& card) {
    if (!card.graphics()) {
        impl_->close();
        return;
    }
    impl_->open();
    impl_->pump();
}

void Window::retrace(VesaCard& card) {
    if (!impl_->window) return;
    impl_->show_paused(false);
    impl_->pump();
    card.read_picture(impl_->shown);
    if (impl_->shown.width > 0) impl_->draw(impl_->shown);
}

void Window::show_again(VesaCard& card) {
    if (!impl_->window) return;
    impl_->show_paused(true);
    impl_->pump();
    // Drawn again also for a window that was resized or uncovered, or an overlay switched.
    card.read_picture(impl_->shown);
    if (impl_->shown.width > 0) impl_->draw(impl_->shown);
}

void Window::set_overlay(std::vector<std::string> lines) {
    impl_->overlay_lines = std::move(lines);
}

}  // namespace host
