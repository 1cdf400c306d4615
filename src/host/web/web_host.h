// The web page's back end of the platform: the console panel, the page's keys, the virtual card
// whose picture the page's canvas shows, and the timer and the sync plan on the virtual clock,
// which the page moves (one tick per frame, or after the audio clock).
#pragma once

#include <emscripten/em_macros.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/machine/plan_player.h"
#include "platform/platform.h"

// A function of the program's that the page calls: kept and exported to the page's script.
#define SUNRISE_PAGE_CALL EMSCRIPTEN_KEEPALIVE

namespace host::web {

struct WebSettings {
    std::string card = "vbe2";
    std::string device = "No sound";      // the sound device the console names
    std::string player;                   // the player that rendered the soundtrack
    std::vector<std::uint64_t> syncs;     // the sync plan (timer counts from the music's start)
    std::vector<platform::SongRow> rows;  // where the song's rows start, the same way
    std::uint64_t loop_start = 0, loop_end = 0;  // the song's loop, the same way
};

// What the page is told, through the functions it registers on its module (web/*.js).
namespace page {
void console_text(const std::string& utf8);
void error_line(const std::string& utf8);
void display_mode(bool graphics, int width, int height);
void music_started(std::uint64_t pit_time);
void music_stopped();
}  // namespace page

// The card's picture as the canvas takes it: red, green, blue, alpha.
struct CanvasPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint32_t serial = 0;  // the retraces that read a picture, up to this one
};

class WebHost {
  public:
    explicit WebHost(const WebSettings& settings);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    platform::Platform& platform();
    PlanPlayer& music();
    // A key from the page.
    void push_key(platform::Key key);
    // While false the retraces leave the canvas picture alone (seeking runs frames unseen).
    void set_showing(bool showing);
    // The card's picture as it is now, for the canvas.
    void show_now();
    // The picture of the last retrace, made for the canvas on the first call after it.
    const CanvasPicture& picture();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host::web
