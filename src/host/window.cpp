// The SDL2 window: the card's picture scaled crisply to 4:3, fullscreen toggling, F12 screenshots
// and BIOS keys.
#include "host/window.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "host/keyboard.h"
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
    return ::stat(path.c_str(), &st) == 0;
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

struct Window::Impl {
    WindowOptions options;
    bool sdl_failed = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;  // the card's picture, one texel a pixel
    SDL_Texture* sharp = nullptr;  // the picture at its shown size, when that is no whole multiple
    int picture_w = 0, picture_h = 0, sharp_w = 0, sharp_h = 0;
    std::vector<AxisStep> across, down;
    std::vector<std::uint32_t> blended_row;
    Picture shown;  // the card's picture, decoded anew at each retrace
    bool screenshot_pending = false;

    bool open() {
        if (window) return true;
        if (sdl_failed) return false;
        // Keep the desktop's compositor: it shows each finished frame whole (no tearing) while
        // the show runs at its own 70 Hz.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "sunrise: no window (%s)\n", SDL_GetError());
            sdl_failed = true;
            return false;
        }
        int n = options.scale;
        if (n <= 0) {
            SDL_DisplayMode desktop;
            n = 2;
            if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
                n = std::max(1, std::min(desktop.w * 4 / 5 / 320, desktop.h * 4 / 5 / 240));
        }
        const int w = 320 * n, h = options.square_pixels ? 200 * n : 240 * n;
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow("Sunrise", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  flags);
        if (window)
            renderer = SDL_CreateRenderer(window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (window && !renderer)
            renderer =
                SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) {
            std::fprintf(stderr, "sunrise: no window (%s)\n", SDL_GetError());
            close();
            sdl_failed = true;
            return false;
        }
        SDL_SetWindowMinimumSize(window, 160, 100);
        SDL_ShowCursor(options.fullscreen ? SDL_DISABLE : SDL_ENABLE);
        return true;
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
    }

    void toggle_fullscreen() {
        const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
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

    void draw(const Picture& p) {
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
            save_screenshot(p, dest);
        }
        SDL_RenderPresent(renderer);
    }

    // The picture at its shown size into the `sharp` texture, on the processor: one pass that
    // any renderer then only copies.
    void scale_sharp(const Picture& p, const PictureRect& r) {
        if (int(across.size()) != r.w || across.empty() || down.size() != std::size_t(r.h)) {
            across = sharp_axis(p.width, r.w);
            down = sharp_axis(p.height, r.h);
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
            const int below = std::min(v.index + 1, p.height - 1);
            for (int x = 0; x < p.width; ++x) {
                std::uint32_t a, b;
                std::memcpy(&a, rows + (std::size_t(v.index) * p.width + x) * 4, 4);
                std::memcpy(&b, rows + (std::size_t(below) * p.width + x) * 4, 4);
                blended_row[x] = v.next ? blend(a, b, v.next) : (a | 0xFF000000u);
            }
            for (int x = 0; x < r.w; ++x) {
                const AxisStep h = across[x];
                const std::uint32_t a = blended_row[h.index];
                out[x] =
                    h.next ? blend(a, blended_row[std::min(h.index + 1, p.width - 1)], h.next) : a;
            }
        }
        SDL_UnlockTexture(sharp);
    }

    void save_screenshot(const Picture& p, const SDL_Rect& shown) {
        std::string base;
        for (int i = 1; i < 10000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "sunrise-%04d", i);
            base = options.screenshot_dir + "/" + name;
            if (!file_exists(base + ".png")) break;
        }
        std::vector<std::uint8_t> scaled(std::size_t(shown.w) * shown.h * 4);
        const bool read = SDL_RenderReadPixels(renderer, &shown, SDL_PIXELFORMAT_ARGB8888,
                                               scaled.data(), shown.w * 4) == 0;
        const bool native = write_png(base + ".png", p.bgrx.data(), p.width, p.height,
                                      std::size_t(p.width) * 4, PngSource::kBgrx);
        const bool big = read && write_png(base + "-scaled.png", scaled.data(), shown.w, shown.h,
                                           std::size_t(shown.w) * 4, PngSource::kBgrx);
        if (native && big)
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
                    if (!e.key.repeat) toggle_fullscreen();
                } else if (k.sym == SDLK_F12) {
                    if (!e.key.repeat) screenshot_pending = true;
                } else if ((k.sym == SDLK_PAUSE || k.sym == SDLK_p) && quit_acts_as_esc()) {
                    if (!e.key.repeat) toggle_pause();
                } else if (std::optional<Key> key = bios_key(k)) {
                    push_key(*key);
                }
            }
        }
    }
};

Window::Window(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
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
    if (impl_->open()) impl_->pump();
}

void Window::retrace(VesaCard& card) {
    if (!impl_->window) return;
    impl_->pump();
    card.read_picture(impl_->shown);
    if (impl_->shown.width > 0) impl_->draw(impl_->shown);
}

void Window::paused(VesaCard&) {
    if (!impl_->window) return;
    impl_->pump();
    // The picture as it stood, drawn again for a window that was resized or uncovered.
    if (impl_->shown.width > 0) impl_->draw(impl_->shown);
}

}  // namespace host
