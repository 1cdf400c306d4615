// The window in fullscreen and back: through the window manager where there is one that takes it,
// in the display's 70 Hz mode at the desktop's size where it lists one; by hand without one.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace host {

// Of a display's modes (width, height, refresh rate in whole hertz), the one fullscreen takes to
// show each tick once: 70 Hz at the desktop's own size; nullopt when the display lists none.
struct ListedMode {
    int width = 0, height = 0, hz = 0;
};
std::optional<std::size_t> seventy_hertz_mode(const std::vector<ListedMode>& modes,
                                              int desktop_width, int desktop_height);

// A window's fullscreen, and where the window was before it, to come back to.
class Fullscreen {
  public:
    bool on() const { return on_; }
    // Into fullscreen or back to the window's own size and place. `seventy_hertz`: pictures
    // keep to the display, so its 70 Hz mode is worth taking.
    void set(SDL_Window* window, bool on, bool seventy_hertz);
    // A new window starts out of fullscreen.
    void forget() { on_ = false; }

  private:
    bool on_ = false;
    // No window manager takes fullscreen: a window without a frame over the whole display.
    bool by_hand_ = false;
    SDL_Rect windowed_{};
};

}  // namespace host
