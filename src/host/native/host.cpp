// The two back ends of the platform: the same services on real or on virtual time.
#include "host/native/host.h"

#include <sys/mman.h>

#include <cstdint>

#include "host/machine/clock.h"
#include "host/machine/console.h"
#include "host/machine/data_folder.h"
#include "host/machine/input_files.h"
#include "host/machine/pc.h"
#include "host/machine/timer.h"
#include "host/native/keyboard.h"
#include "host/native/module_player.h"
#include "host/native/output_file.h"
#include "host/native/signals.h"
#include "platform/memory.h"

namespace host {

namespace {

class HostConsole final : public platform::Console {
  public:
    void write(std::string_view bytes) override { console_write(bytes); }
    void flush() override { console_flush(); }
};

// Every file read is remembered, so that no output overwrites one.
class HostFiles final : public platform::Files {
  public:
    platform::FileRead read_data_file(std::string_view name, std::uint64_t max_bytes) override {
        FileIdentity identity;
        return remembered(host::read_data_file(name, max_bytes, &identity), identity);
    }
    void report_missing_data_folder() override { host::report_missing_data_folder(); }
    platform::FileRead read_user_file(const std::string& path, std::uint64_t max_bytes) override {
        FileIdentity identity;
        return remembered(read_file(path, max_bytes, &identity), identity);
    }
    const InputFiles& inputs() const { return inputs_; }

  private:
    platform::FileRead remembered(platform::FileRead read, const FileIdentity& identity) {
        if (read.status == platform::FileRead::Status::kOk) inputs_.add(identity, read.path);
        return read;
    }
    InputFiles inputs_;
};

class HostKeyboard final : public platform::Keyboard {
  public:
    std::optional<platform::Key> peek_key() override { return host::peek_key(); }
    platform::Key wait_key() override { return host::wait_key(); }
    void flush_keys() override { host::flush_keys(); }
    bool input_ended() override { return host::input_ended(); }
    void set_show_running(bool running) override { set_quit_acts_as_esc(running); }
};

// In real time the card's display keeps step with the callback of its own period (the tick):
// each retrace ends as that callback is due, so the frame that waits for it reads the new tick.
class HostTimer final : public platform::Timer {
  public:
    explicit HostTimer(VesaCard& card) : card_(card) {}
    bool add_callback(platform::TimerCallback callback, std::uint32_t period) override {
        if (!add_timer_callback(callback, period)) return false;
        if (period == kTickPeriod) {
            display_callback_ = callback;
            lock_display();
        }
        return true;
    }
    void remove_callback(platform::TimerCallback callback) override {
        remove_timer_callback(callback);
        if (callback == display_callback_) display_callback_ = nullptr;
    }
    // Virtual time keeps the display where it is: headless runs stay as they always were.
    void lock_display() {
        if (display_callback_ == nullptr || clock().is_virtual()) return;
        if (const auto next = next_timer_call(display_callback_)) card_.set_display_origin(*next);
    }
    // Time rewound to the show's start: the display where a headless run has it. A run that was
    // real from its start had locked it to the phase of its first timer call, and a jump's
    // frames then read ticks one away from a headless run's at some scene starts.
    void free_display() { card_.set_display_origin(0); }

  private:
    VesaCard& card_;
    platform::TimerCallback display_callback_ = nullptr;
};

// Headless runs never touch the sound device and play on the virtual clock (and may write what
// they play to a WAV file); real-time runs open the device unless told not to.
class HostMusic final : public platform::MusicPlayer {
  public:
    HostMusic(const HostSettings& settings, const InputFiles& inputs, Outputs& outputs)
        : settings_(settings), inputs_(inputs), outputs_(outputs) {}
    std::string version() override { return "libxmp " + player_version(); }
    Output open() override {
        Output output;
        // A real-time run plays on virtual time whenever it goes back to it: at a jump, or
        // from the start to where --scene or --tick begins.
        output.device = player_.open(!settings_.nosound && !settings_.headless,
                                     settings_.headless ? &clock() : nullptr, !settings_.headless);
        if (!settings_.wav_file.empty()) {
            const std::string why = player_.write_wav(settings_.wav_file, inputs_, outputs_);
            if (!why.empty()) output.failure = cannot_write(why);
        }
        // The module was the last file the start-up reads: no output may be any of them.
        if (output.failure.empty()) output.failure = outputs_.check();
        return output;
    }
    bool load(std::span<const std::uint8_t> module, std::string* why) override {
        return player_.load(module, why);
    }
    std::uint32_t sync_commands() override { return player_.sync_map().syncs_in_order_list(); }
    Contents contents() override {
        const formats::XmContents& c = player_.contents();
        return {c.instruments_declared, c.instruments_whole, c.samples_declared, c.samples_whole};
    }
    bool start(std::atomic<std::uint32_t>& sync_count) override {
        return player_.start(sync_count);
    }
    void stop() override { player_.stop(); }
    std::string output_failure() override {
        return player_.wav_error().empty() ? std::string() : cannot_write(player_.wav_error());
    }
    platform::SongPosition position() override {
        const host::ModulePlayer::Position p = player_.position();
        return {p.order, p.row};
    }
    host::ModulePlayer& player() { return player_; }

  private:
    std::string cannot_write(const std::string& why) const {
        return host::cannot_write(settings_.wav_file, why);
    }
    HostSettings settings_;
    const InputFiles& inputs_;
    Outputs& outputs_;
    host::ModulePlayer player_;
};

}  // namespace

struct Host::Impl {
    explicit Impl(const HostSettings& settings)
        : pc(card_profile(settings.card), clock()),
          music(settings, files.inputs(), outputs),
          headless(settings.headless),
          switch_later(settings.virtual_until_switch && !settings.headless) {}
    HostConsole console;
    HostFiles files;
    Outputs outputs;
    HostKeyboard keyboard;
    Pc pc;
    HostTimer timer{pc.card()};
    HostMusic music;
    std::unique_ptr<Window> window;
    bool headless;
    bool switch_later;
    platform::Platform platform{console, files, keyboard, timer, pc, music};
};

namespace {

// The demo's memory blocks come from one region of large pages, mapped once for the process
// and never released (blocks live until the end): the start-up's buffers then cost a handful of
// page faults instead of thousands (a fault of 4 KB costs about as much as one of 2 MB, most of
// which is clearing). Where the system gives no large pages, the region is of small ones, cut
// the same way.
void offer_large_pages() {
    static bool offered = false;
    if (offered) return;
    offered = true;
    // Room for the start-up's buffers and pictures (some 13 MiB); later blocks, and all of them
    // when the room is used up, come from the standard allocator.
    constexpr std::size_t kRegion = std::size_t(16) << 20, kLarge = std::size_t(2) << 20;
    void* mapped = ::mmap(nullptr, kRegion + kLarge, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mapped);
    auto* aligned = static_cast<std::uint8_t*>(mapped) + (kLarge - at % kLarge) % kLarge;
    ::madvise(aligned, kRegion, MADV_HUGEPAGE);
    platform::offer_block_region({aligned, kRegion});
}

// The clock decides which back end runs; it is chosen before anything reads it.
const HostSettings& choose_clock(const HostSettings& settings) {
    use_virtual_clock(settings.headless || settings.virtual_until_switch);
    return settings;
}

}  // namespace

Host::Host(const HostSettings& settings) {
    offer_large_pages();
    set_raw_console(settings.raw_console);
    set_data_dir(settings.data_dir);
    impl_ = std::make_unique<Impl>(choose_clock(settings));
    // The virtual card's picture goes to a window unless the run is headless. A run that cannot
    // show one ends here, before the terminal is touched.
    if (!settings.headless) {
        impl_->window = std::make_unique<Window>(settings.window);
        impl_->pc.attach_display(impl_->window.get());
    }
    install_signal_handlers();
    keyboard_init();
}

Host::~Host() {
    // The music and the timer stop before the window and the PC go.
    impl_->music.stop();
    impl_->pc.attach_display(nullptr);
    impl_.reset();
    terminal_restore();
    console_flush();
}

platform::Platform& Host::platform() {
    return impl_->platform;
}

Pc& Host::pc() {
    return impl_->pc;
}

ModulePlayer& Host::music_player() {
    return impl_->music.player();
}

const InputFiles& Host::inputs() const {
    return impl_->files.inputs();
}

Outputs& Host::outputs() {
    return impl_->outputs;
}

bool Host::has_window() const {
    return impl_->window != nullptr;
}

void Host::frame_presented(std::uint32_t number, std::uint16_t tick) {
    if (impl_->window) impl_->window->frame_presented(impl_->pc.card(), number, tick);
}

void Host::log_presentation(PresentLog* log) {
    if (impl_->window) impl_->window->log_presentation(log);
}

void Host::set_fast_forward(bool on) {
    impl_->pc.set_fast_forward(on);
}

void Host::rewind_time() {
    rewind_clock();
    impl_->timer.free_display();
    if (impl_->window) impl_->window->time_rewound();
    impl_->switch_later = !impl_->headless;
}

void Host::show_now() {
    impl_->pc.show_now();
}

void Host::set_overlay(std::vector<std::string> lines) {
    if (impl_->window) impl_->window->set_overlay(std::move(lines));
}

void Host::switch_to_real_time() {
    if (!impl_->switch_later) return;
    impl_->switch_later = false;
    switch_clock_to_real_time();
    timer_follow_real_clock();
    impl_->timer.lock_display();
    impl_->music.player().follow_real_clock();
}

}  // namespace host
