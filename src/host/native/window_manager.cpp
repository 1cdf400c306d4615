// The X11 window-manager probe: the manager's check window, the states it supports, the frame's
// extents.
#include "host/native/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace host {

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

}  // namespace host
