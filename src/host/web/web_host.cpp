// The page's platform: console, data files from the bundled folder, keys, timer, PC and card,
// and the sync plan player, all on the virtual clock.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <cstring>

#include "host/machine/clock.h"
#include "host/machine/console.h"
#include "host/machine/data_folder.h"
#include "host/machine/pc.h"
#include "host/machine/timer.h"

namespace host::web {

namespace {

// Where the page's bundle puts the data files.
constexpr const char* kDataFolder = "/data";

// Output gathers in pending_ and reaches the page only through flush, so a prompt stays unseen
// until somebody flushes.
class WebConsole final : public platform::Console {
  public:
    void write(std::string_view bytes) override { pending_ += translator_.feed(bytes); }
    void flush() override {
        if (pending_.empty()) return;
        page::console_text(pending_);
        pending_.clear();
    }
    // The translator is closed first, so that whatever finish still returns goes out with the last
    // flush. The keyboard refers to this console, so the console has to outlive it.
    ~WebConsole() override {
        pending_ += translator_.finish();
        flush();
    }

  private:
    ConsoleTranslator translator_;
    std::string pending_;
};

class WebFiles final : public platform::Files {
  public:
    platform::FileRead read_data_file(std::string_view name, std::uint64_t max_bytes) override {
        return host::read_data_file(name, max_bytes);
    }
    void report_missing_data_folder() override {
        page::error_line("sunrise: the page's data files are missing from its bundle");
    }
    // The page has no files of the user's.
    platform::FileRead read_user_file(const std::string&, std::uint64_t) override {
        platform::FileRead missing;
        // The status is what tells the caller that there is no file; the name and the size limit
        // play no part.
        missing.status = platform::FileRead::Status::kMissing;
        return missing;
    }
};

class WebKeyboard final : public platform::Keyboard {
  public:
    explicit WebKeyboard(WebConsole& console) : console_(console) {}
    void push(platform::Key key) { queue_.push_back(key); }
    std::optional<platform::Key> peek_key() override {
        if (queue_.empty()) return std::nullopt;
        return queue_.front();
    }
    // The start-up's questions wait here: the page goes on (its events bring the key) while
    // the program sleeps.
    platform::Key wait_key() override {
        // A question still in pending_ has to be on the page before the sleep, or the user would
        // be waiting for a key without seeing why.
        console_.flush();
        while (queue_.empty()) emscripten_sleep(15);
        // Copied, because pop_front destroys the queue's own element.
        const platform::Key key = queue_.front();
        queue_.pop_front();
        return key;
    }
    void flush_keys() override { queue_.clear(); }
    bool input_ended() override { return false; }
    void set_show_running(bool) override {}

  private:
    WebConsole& console_;
    std::deque<platform::Key> queue_;
};

class WebTimer final : public platform::Timer {
  public:
    bool add_callback(platform::TimerCallback callback, std::uint32_t period) override {
        return add_timer_callback(callback, period);
    }
    void remove_callback(platform::TimerCallback callback) override {
        remove_timer_callback(callback);
    }
};

// Blue, green, red, x bytes as red, green, blue, opaque: one 32-bit word a pixel, a loop the
// compiler turns into vector steps.
void bgrx_to_rgba(const std::uint8_t* bgrx, std::uint8_t* rgba, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t p;
        std::memcpy(&p, bgrx + 4 * i, 4);
        p = (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16) | 0xFF000000u;
        std::memcpy(rgba + 4 * i, &p, 4);
    }
}

// The monitor: the card's picture as it stands at each retrace, as the native window takes it.
class CanvasDisplay final : public Display {
  public:
    void mode_changed(VesaCard& card) override {
        if (!card.graphics()) {
            shown_.width = shown_.height = 0;
            ++serial_;
            page::display_mode(false, 0, 0);
            return;
        }
        card.read_picture(shown_);
        page::display_mode(true, shown_.width, shown_.height);
    }
    // The picture is only read here; its bytes for the canvas are made when the page asks
    // (canvas_picture), since a page shows at most one picture of the several a fast page draws
    // between two of its own frames, and none of the thousands on virtual time.
    void retrace(VesaCard& card) override {
        if (!showing_) return;
        card.read_picture(shown_);
        if (shown_.width == 0) return;
        ++serial_;
    }
    void show_again(VesaCard& card) override {
        const bool was = showing_;
        showing_ = true;
        retrace(card);
        showing_ = was;
    }
    const CanvasPicture& canvas_picture() {
        if (picture_.serial == serial_) return picture_;
        picture_.serial = serial_;
        picture_.width = shown_.width;
        picture_.height = shown_.height;
        const std::size_t pixels = std::size_t(shown_.width) * shown_.height;
        picture_.rgba.resize(pixels * 4);
        bgrx_to_rgba(shown_.bgrx.data(), picture_.rgba.data(), pixels);
        return picture_;
    }
    bool showing_ = true;

  private:
    Picture shown_;
    std::uint32_t serial_ = 0;  // counts the retraces that read a picture
    CanvasPicture picture_;
};

}  // namespace

// Members are built in the order declared, so the console comes before the keyboard that refers to
// it, and platform, made from the others, comes last.
struct WebHost::Impl {
    explicit Impl(const WebSettings& s)
        : keyboard(console),
          pc(card_profile(s.card), clock()),
          music(clock(), s.player, s.syncs, s.device) {}
    WebConsole console;
    WebFiles files;
    WebKeyboard keyboard;
    WebTimer timer;
    Pc pc;
    PlanPlayer music;
    CanvasDisplay display;
    platform::Platform platform{console, files, keyboard, timer, pc, music};
};

namespace {

// The clock is the virtual one: the page moves it, and nothing ever sleeps on it.
const WebSettings& choose_clock(const WebSettings& settings) {
    // This runs while the argument for Impl is evaluated, so the choice is made before Impl's
    // constructor calls clock().
    use_virtual_clock(true);
    set_data_dir(kDataFolder);
    return settings;
}

}  // namespace

WebHost::WebHost(const WebSettings& settings)
    : impl_(std::make_unique<Impl>(choose_clock(settings))) {
    impl_->music.on_start = [](std::uint64_t t) { page::music_started(t); };
    impl_->music.on_stop = [] { page::music_stopped(); };
    impl_->pc.attach_display(&impl_->display);
    impl_->music.set_rows(settings.rows, settings.loop_start, settings.loop_end);
}

WebHost::~WebHost() {
    impl_->music.stop();
    // The display is declared after the PC and so is destroyed before it; detaching keeps the PC
    // from holding a dangling pointer.
    impl_->pc.attach_display(nullptr);
    impl_->console.flush();
}

platform::Platform& WebHost::platform() {
    return impl_->platform;
}

PlanPlayer& WebHost::music() {
    return impl_->music;
}

void WebHost::push_key(platform::Key key) {
    impl_->keyboard.push(key);
}

void WebHost::set_showing(bool showing) {
    impl_->display.showing_ = showing;
}

void WebHost::show_now() {
    impl_->pc.show_now();
}

const CanvasPicture& WebHost::picture() {
    return impl_->display.canvas_picture();
}

// ---------------------------------------------------------------------------------------------
// The page's side: functions web/*.js puts on the module before the program starts.

namespace page {

// UTF8ToString makes a JavaScript string during the call, so the C++ buffer need not outlive it;
// text after a zero byte is lost.
EM_JS(void, js_console_text, (const char* text),
      { Module.sunrise.consoleText(UTF8ToString(text)); });
EM_JS(void, js_error_line, (const char* text), { Module.sunrise.errorLine(UTF8ToString(text)); });
EM_JS(void, js_display_mode, (int graphics, int width, int height),
      { Module.sunrise.displayMode(graphics != 0, width, height); });
EM_JS(void, js_music_started, (double pit_time), { Module.sunrise.musicStarted(pit_time); });
EM_JS(void, js_music_stopped, (), { Module.sunrise.musicStopped(); });

void console_text(const std::string& utf8) {
    js_console_text(utf8.c_str());
}
void error_line(const std::string& utf8) {
    js_error_line(utf8.c_str());
}
void display_mode(bool graphics, int width, int height) {
    js_display_mode(graphics ? 1 : 0, width, height);
}
void music_started(std::uint64_t pit_time) {
    // A double holds whole counts exactly up to 2^53.
    js_music_started(double(pit_time));
}
void music_stopped() {
    js_music_stopped();
}

}  // namespace page

}  // namespace host::web
