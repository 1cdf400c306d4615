// The SDL2 window that plays the monitor: the card's picture at 4:3 with crisp pixels, fullscreen,
// screenshots and keys.
#pragma once

#include <memory>
#include <string>

#include "host/pc.h"

namespace host {

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // window of scale x (320 x 240); 0 picks one that fits the desktop
    bool square_pixels = false;
    std::string screenshot_dir = ".";
};

// Where a 320 x 200 picture goes inside a window of width x height: 4:3 (or square pixels),
// centred, whole multiples of the picture's width where the window allows it.
struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};
PictureRect picture_rect(int window_width, int window_height, int picture_width, int picture_height,
                         bool square_pixels);

// The window opens when the card leaves text mode and closes when it returns to it. Every
// retrace shows the card's picture and handles the window's events, on the calling thread.
class Window final : public Display {
  public:
    explicit Window(const WindowOptions& options);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void mode_changed(VesaCard& card) override;
    void retrace(VesaCard& card) override;
    void paused(VesaCard& card) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
