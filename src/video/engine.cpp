// The process's video engine: the demo's console and keyboard, the host's PC, and the calls the
// start-up and frame end make.
#include <cstdio>

#include "core/frame.h"
#include "core/platform.h"
#include "host/console.h"
#include "host/options.h"
#include "video/video.h"

namespace video {

namespace {

class DemoConsole final : public Console {
  public:
    void print_text(const std::string& text) override { core::print_text(text); }
    void print_zstring(const char* text) override { core::print_zstring(text); }
    void print_decimal(std::uint16_t value) override { core::print_decimal(value); }
    void print_hex(std::uint16_t value) override { core::print_hex(value); }
    void print_newline() override { core::print_newline(); }
    std::uint8_t wait_key() override {
        const host::Key key = core::wait_key();
        return key.scan == 0 && key.character == 0 ? 0 : (key.character ? key.character : 0xFF);
    }
};

// The host's options become the engine's fixed settings and the menu's answers.
VideoSettings settings_from(const host::Options& o) {
    VideoSettings s;
    if (o.auto_mode) s.user_setup = 0;
    if (o.access == "bank") s.bank_only = 0xFF;
    if (o.palette == "gray") s.grayscale = 0xFF;
    return s;
}

MenuAnswers answers_from(const host::Options& o) {
    MenuAnswers a;
    a.mode = o.mode;
    if (!o.access.empty()) a.access = o.access == "lfb" ? 1 : 2;
    if (!o.palette.empty()) a.palette = o.palette == "rgb" ? 1 : 2;
    return a;
}

}  // namespace

Engine& engine() {
    static DemoConsole console;
    static Engine instance{host::pc(), console, settings_from(host::options()),
                           answers_from(host::options())};
    return instance;
}

void video_init() {
    const Result r = video_init(engine());
    if (r.ok) return;
    if (r.exit_code == 2) {
        core::print_newline();
        host::console_flush();
        std::fprintf(stderr, "sunrise: %s\n", r.error.c_str());
        core::exit_program(2);
    }
    core::fatal_exit("      \xFE " + r.error + "\r\n");
}

void video_set_mode() {
    video_set_mode(engine());
}
void video_restore() {
    video_restore(engine());
}
void video_present() {
    video_present(engine());
}

gfx::ScreenBuffer& frame() {
    static gfx::ScreenBuffer fallback;  // before video_init and after video_restore
    Engine& e = engine();
    return e.state.work_buffer ? *e.state.work_buffer : fallback;
}

}  // namespace video
