// What the X server's window manager does for the window: whether it takes fullscreen, and the
// frame it puts round the window.
#pragma once

struct SDL_Window;

namespace host {

// What the X server's window manager does for a window; nothing without one.
struct WindowManager {
    // It takes requests for fullscreen. Without a manager SDL still reports a fullscreen window
    // of the desktop's size while the window on the screen keeps its own, so the picture would
    // be drawn for a screen it does not have.
    bool fullscreen = false;
    // The frame it puts round the window, when asked for (0 when it does not say).
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Asks the manager of `window`'s display; `frame`: the frame's extents too, asked before the window
// shows (a manager answers that with a property of the window, so it is waited for a little).
// Off X11 (Wayland, the console's display) fullscreen is the display's own to do.
WindowManager ask_window_manager(SDL_Window* window, bool frame);

}  // namespace host
