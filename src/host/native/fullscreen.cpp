// The window in fullscreen and back.
#include "host/native/fullscreen.h"

#include <algorithm>

#include "host/native/window_manager.h"

namespace host {

// Takes an SDL window into fullscreen and back, remembering its place and size on the way in.
// Going in takes one of three ways: a frameless window laid over the display, a real switch to a
// listed 70 Hz mode, or the desktop's own mode. Going back undoes the way that was taken, so calls
// have to alternate; one that asks for the present state does nothing.
std::optional<std::size_t> seventy_hertz_mode(const std::vector<ListedMode>& modes,
                                              int desktop_width, int desktop_height) {
    // Size and rate must match exactly: on a 1920 x 1080 desktop, 1920 x 1080 at 60, 1280 x 720 at
    // 70 and 1920 x 1080 at 70 give index 2.
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i].hz == 70 && modes[i].width == desktop_width &&
            modes[i].height == desktop_height)
            return i;
    return std::nullopt;
}

namespace {

// The display's mode of 70 Hz at the desktop's size, if it lists one.
std::optional<SDL_DisplayMode> seventy_hertz(SDL_Window* window) {
    // SDL gives a negative index on failure; the first display then stands in.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) return std::nullopt;
    std::vector<SDL_DisplayMode> modes;
    std::vector<ListedMode> listed;
    for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        // Both lists grow together, so an index into one names the same mode in the other even
        // after a skipped mode.
        modes.push_back(m);
        listed.push_back({m.w, m.h, m.refresh_rate});
    }
    const std::optional<std::size_t> i = seventy_hertz_mode(listed, desktop.w, desktop.h);
    return i ? std::optional<SDL_DisplayMode>(modes[*i]) : std::nullopt;
}

}  // namespace

void Fullscreen::set(SDL_Window* window, bool on, bool seventy_hertz_wanted) {
    if (on == on_) return;
    if (on) {
        SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
        by_hand_ = !ask_window_manager(window, false).fullscreen;
        if (by_hand_) {
            SDL_Rect screen{};
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen);
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, screen.x, screen.y);
            SDL_SetWindowSize(window, screen.w, screen.h);
            SDL_RaiseWindow(window);
        } else if (const std::optional<SDL_DisplayMode> mode =
                       seventy_hertz_wanted ? seventy_hertz(window) : std::nullopt) {
            // Set before the switch, since SDL_WINDOW_FULLSCREEN takes the mode the window holds
            // at that time.
            SDL_SetWindowDisplayMode(window, &*mode);
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        } else {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    } else {
        // Still the answer from the way in: SDL was never put into fullscreen if the window was
        // stretched by hand.
        if (by_hand_) {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
        } else {
            SDL_SetWindowFullscreen(window, 0);
        }
        SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    }
    on_ = on;
}

}  // namespace host
