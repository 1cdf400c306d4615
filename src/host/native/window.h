// The SDL2 window that plays the monitor: the card's picture at 4:3 with crisp pixels, fullscreen,
// screenshots and keys (each of those in its own file beside this one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/machine/pc.h"

namespace host {

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // window of scale x (320 x 240); 0 picks one that fits the desktop
    bool square_pixels = false;
    std::string screenshot_dir = ".";
    // Pictures go out in step with the display's refreshes (no tearing where the renderer can
    // wait for them); off: at the card's own 70 Hz, whatever the display does.
    bool vsync = true;
};

// Where a 320 x 200 picture goes inside a window of width x height: 4:3 (or square pixels),
// centred, whole multiples of the picture's width where the window allows it.
struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};
PictureRect picture_rect(int window_width, int window_height, int picture_width, int picture_height,
                         bool square_pixels);

// The window's size at `scale` (0: one picked to fit) on a desktop whose usable area is
// usable_width x usable_height (0: not known). A scale that does not fit is clamped to the
// largest that does; a desktop smaller than the picture gets a window of the picture's shape.
struct WindowSize {
    int width = 0, height = 0;
    int scale = 0;  // 0 when even 1 is too large
    bool clamped = false;
};
WindowSize window_size(int scale, bool square_pixels, int usable_width, int usable_height);

class PresentLog;

// The window opens when the card leaves text mode and closes when it returns to it. Its own
// thread, the presenter, owns everything of SDL's video: it handles the window's events and keys,
// and at each refresh of the display shows the newest finished picture whose time has come. The
// show's thread only hands pictures over (a copy of the card's picture into a free place), so
// neither waits for the other.
class Window final : public Display {
  public:
    // Throws platform::Exit when no window can be shown: no display, or only a driver of SDL's
    // that shows nothing.
    explicit Window(const WindowOptions& options);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Throws platform::Exit when the window for a graphics mode cannot be made.
    void mode_changed(VesaCard& card) override;
    // What the card shows at each retrace, while no frames of the show come (the test card).
    void retrace(VesaCard& card) override;
    // The show has presented frame `number`, drawn for `tick`, and ended it at a retrace: the
    // card's picture is that frame's, which belongs to the display frame before that retrace.
    void frame_presented(VesaCard& card, std::uint32_t number, std::uint16_t tick);
    // The card's picture as it is now, shown at once whatever the time (a paused show, a step).
    void show_again(VesaCard& card) override;
    void time_rewound() override;
    // Every picture shown from now on gets a line in `log` (nullptr: none).
    void log_presentation(PresentLog* log);
    // The overlay's lines, drawn over the picture while the overlay is on (host::overlay_shown).
    void set_overlay(std::vector<std::string> lines);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
