// The machine the demo runs on: the terminal, the data folder, keys, the timer, the virtual PC
// with its window, and the music player, in one of two back ends chosen here: real time, or
// headless on virtual time.
#pragma once

#include <memory>
#include <string>

#include "host/window.h"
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
    WindowOptions window;
};

// Sets the process up for the demo (console, keys, signals, clock) and gives the platform back
// on every way out: the terminal as it was, the console flushed.
class Host {
  public:
    explicit Host(const HostSettings& settings);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    platform::Platform& platform();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
