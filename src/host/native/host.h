// The machine the demo runs on: the terminal, the data folder, keys, the timer, the virtual PC
// with its window, and the music player, in one of two back ends chosen here: real time, or
// headless on virtual time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/native/window.h"
#include "platform/platform.h"

namespace host {

struct HostSettings {
    // Headless: no window and no sound device; time is virtual and moves only when the demo
    // waits, one 70 Hz tick per frame.
    bool headless = false;
    bool raw_console = false;  // the console's exact DOS bytes (code page 437, CR LF)
    std::string data_dir;      // empty: $SUNRISE_DATA, data/ beside the program, the current folder
    std::string card = "vbe2";  // the virtual card: vbe2, vbe12, novesa or many
    bool nosound = false;       // no sound device; the music still runs
    std::string wav_file;       // headless: the soundtrack as played goes to this file
    // Real-time play that starts with a fast-forward: virtual time until switch_to_real_time.
    bool virtual_until_switch = false;
    WindowOptions window;
};

class InputFiles;
class ModulePlayer;
class Outputs;
class Pc;
class PresentLog;

// Sets the process up for the demo (console, keys, signals, clock) and gives the platform back
// on every way out: the terminal as it was, the console flushed.
class Host {
  public:
    explicit Host(const HostSettings& settings);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    platform::Platform& platform();
    // What captures read: the virtual PC (its card's picture) and the music as it plays.
    Pc& pc();
    ModulePlayer& music_player();
    // The files the run has read, and the files it writes that are kept only if it succeeds:
    // checked against the inputs once the start-up has read the module, committed by
    // whoever ends the run well (Outputs::commit).
    const InputFiles& inputs() const;
    Outputs& outputs();
    // Real-time play shows the card's picture in a window (none: headless).
    bool has_window() const;
    // The show has presented frame `number`, drawn for `tick`: the window shows it in its time
    // (see Window::frame_presented).
    void frame_presented(std::uint32_t number, std::uint16_t tick);
    // Every picture the window shows from now on gets a line in `log` (nullptr: none); a run
    // without a window has none to log.
    void log_presentation(PresentLog* log);
    // Fast-forward: the window is shown only now and then.
    void set_fast_forward(bool on);
    // The end of a fast-forward in real-time play: the clock, the timer and the music go on in
    // real time from where virtual time has brought them.
    void switch_to_real_time();
    // For a jump, with the timer and the music stopped: the clock back at the show's start, on
    // virtual time (a real-time run goes back to real time at switch_to_real_time).
    void rewind_time();
    // The window shows the card's picture now, and handles its events (none: headless).
    void show_now();
    // The information overlay's lines, for the window to draw while the overlay is on.
    void set_overlay(std::vector<std::string> lines);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
