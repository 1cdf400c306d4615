// The music's output: libxmp stepped one tracker tick at a time, on the sound device, on a
// real-time sequencer thread, or on the virtual clock, raising the sync count as rows are heard.
#include "host/native/module_player.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "host/native/keyboard.h"
#include "host/native/wav_file.h"

namespace host {

namespace {

// Device names are UTF-8; the console speaks code page 437, so keep plain printable ASCII.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ModulePlayer

struct ModulePlayer::Impl : TimedActor {
    TickSequencer* sequencer = nullptr;
    std::atomic<std::uint32_t>* sync_count = nullptr;

    // Sound device
    bool sdl_audio = false;
    SDL_AudioDeviceID device = 0;
    std::uint64_t latency = 0;  // clock counts from a callback until its first sample is heard
    std::vector<std::int16_t> pending;
    std::size_t pending_at = 0;
    std::uint64_t frames_out = 0;
    // Sync rows mixed but not yet heard: their clock counts, from the audio callback (the only
    // producer) to the release thread (the only consumer). Counts, so a paused clock holds them.
    static constexpr std::size_t kRing = 1024;
    std::array<std::atomic<std::uint64_t>, kRing> ring{};
    std::atomic<std::size_t> ring_head{0}, ring_tail{0};

    // Real-time threads (the release thread, or the sequencer without a device)
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool running = false;

    // Virtual clock
    Clock* clock = nullptr;
    bool on_clock = false;
    // Playing on the virtual clock only until it becomes real time; then on the real output.
    bool until_real_time = false;
    std::uint64_t start_time = 0;  // PIT counts
    std::uint64_t frames_played = 0;
    std::uint64_t next_time = 0;
    WavWriter wav;
    bool wav_failed = false;
    SampleSink* sink = nullptr;
    // The tick played last and its first sample frame, for the device to go on from mid-tick.
    std::vector<std::int16_t> last_tick;
    std::uint64_t last_tick_frame = 0;

    ~Impl() override { close_device(); }

    void close_device() {
        if (device) SDL_CloseAudioDevice(device);  // waits for a running callback
        device = 0;
        if (sdl_audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdl_audio = false;
    }

    void count_sync() { sync_count->fetch_add(1, std::memory_order_relaxed); }

    // Where the song is, as last played: order position in the high half, row in the low.
    std::atomic<std::uint32_t> position{0};
    void note_position(const TickSequencer::Tick& tick) {
        position.store(std::uint32_t(tick.position) << 16 | std::uint16_t(tick.row),
                       std::memory_order_relaxed);
    }

    // --- sound device: the audio callback mixes, the release thread counts when heard
    static void callback(void* self, Uint8* stream, int len) {
        static_cast<Impl*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                       std::size_t(len) / 4);
    }

    void fill(std::int16_t* out, std::size_t frames) {
        // A paused clock: silence, and the song stays where it is.
        if (clock_paused()) {
            std::fill(out, out + frames * 2, std::int16_t(0));
            return;
        }
        const std::uint64_t heard = host::clock().now() + latency;
        const std::uint64_t first = frames_out;
        std::size_t done = 0;
        while (done < frames) {
            if (pending_at >= pending.size()) {
                const TickSequencer::Tick tick = sequencer->next_tick();
                note_position(tick);
                pending.assign(tick.samples.begin(), tick.samples.end());
                pending_at = 0;
                if (tick.sync_row) {
                    const std::uint64_t at = frames_out + done;
                    schedule(heard + (at - first) * kPitHz / kMixRate);
                }
                if (pending.empty()) {
                    std::fill(out + done * 2, out + frames * 2, std::int16_t(0));
                    break;
                }
            }
            const std::size_t n = std::min((pending.size() - pending_at) / 2, frames - done);
            std::copy_n(pending.data() + pending_at, n * 2, out + done * 2);
            pending_at += n * 2;
            done += n;
        }
        frames_out += frames;
    }

    void schedule(std::uint64_t when) {
        const std::size_t head = ring_head.load(std::memory_order_relaxed);
        if (head - ring_tail.load(std::memory_order_acquire) >= kRing) {
            count_sync();  // never expected: better early than lost
            return;
        }
        ring[head % kRing].store(when, std::memory_order_relaxed);
        ring_head.store(head + 1, std::memory_order_release);
    }

    void release_loop() {
        std::unique_lock lock(mutex);
        while (running) {
            std::chrono::nanoseconds wait = std::chrono::milliseconds(2);
            const std::size_t tail = ring_tail.load(std::memory_order_relaxed);
            if (tail != ring_head.load(std::memory_order_acquire)) {
                const std::uint64_t due = ring[tail % kRing].load(std::memory_order_relaxed);
                const std::uint64_t now = host::clock().now();
                if (due <= now) {
                    count_sync();
                    ring_tail.store(tail + 1, std::memory_order_release);
                    continue;
                }
                wait = std::min<std::chrono::nanoseconds>(
                    wait, std::chrono::nanoseconds((due - now) * 1000000000u / kPitHz + 1));
            }
            wake.wait_for(lock, wait);
        }
    }

    // --- no device, real time: the sequencer thread plays each tick at its time
    void sequencer_loop() {
        Clock& c = host::clock();
        const std::uint64_t t0 = c.now();
        std::uint64_t frames = 0;
        std::unique_lock lock(mutex);
        while (running) {
            const TickSequencer::Tick tick = sequencer->next_tick();
            note_position(tick);
            if (tick.sync_row) count_sync();
            frames += tick.samples.size() / 2;
            // On the clock's counts, so a paused clock holds the song.
            const std::uint64_t due = t0 + frames * kPitHz / kMixRate;
            while (running && c.now() < due) wake.wait_until(lock, real_time_of(due));
        }
    }

    // --- virtual clock: each tick acts at the PIT count of its first sample
    std::uint64_t next_event() override { return next_time; }
    void run_event() override {
        const TickSequencer::Tick tick = sequencer->next_tick();
        note_position(tick);
        if (tick.sync_row) count_sync();
        if (wav.is_open() && !wav.write(tick.samples) && !wav_failed) {
            // Nothing more can be kept, so the show ends here as if Esc were pressed.
            wav_failed = true;
            request_quit();
        }
        if (sink) sink->played(frames_played, tick.samples);
        if (until_real_time) {
            last_tick.assign(tick.samples.begin(), tick.samples.end());
            last_tick_frame = frames_played;
        }
        frames_played += tick.samples.size() / 2;
        // The first PIT count at or after the next tick's first sample; fractions carry over
        // because the time is computed from the whole sample count.
        next_time = start_time + (frames_played * kPitHz + kMixRate - 1) / kMixRate;
    }

    void stop_threads() {
        {
            std::lock_guard lock(mutex);
            running = false;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};

ModulePlayer::ModulePlayer() : impl_(std::make_unique<Impl>()) {
    impl_->sequencer = &sequencer_;
}

ModulePlayer::~ModulePlayer() {
    stop();
}

namespace {

// On a machine without a sound card SDL's ALSA probe makes libasound print a page of
// configuration errors on stderr; the console line "No sound" already says it all.
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::string ModulePlayer::open(bool want_device, Clock* virtual_clock, bool fast_forward_first) {
    Impl& m = *impl_;
    m.clock = virtual_clock ? virtual_clock : &host::clock();
    fast_forward_first_ = fast_forward_first && !virtual_clock;
    output_ = virtual_clock ? Output::kVirtualClock : Output::kSequencer;
    if (!want_device || virtual_clock) return "No sound";
    snd_lib_error_set_handler(quiet_alsa_errors);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return "No sound";
    m.sdl_audio = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms: small enough that the latency stays below a tick or so
    want.callback = &Impl::callback;
    want.userdata = &m;
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m.device == 0) {
        m.close_device();
        return "No sound";
    }
    // The device asks for the next buffer while the one before is still playing.
    m.latency = std::uint64_t(have.samples) * kPitHz / std::uint64_t(have.freq);
    output_ = Output::kDevice;
    std::string name = "SDL ";
    const char* driver = SDL_GetCurrentAudioDriver();
    name += driver ? driver : "audio";
    char* device_name = nullptr;
    SDL_AudioSpec spec;
    if (SDL_GetDefaultAudioInfo(&device_name, &spec, 0) == 0 && device_name) {
        name += std::string(" ") + device_name;
        SDL_free(device_name);
    }
    return printable(name);
}

std::string ModulePlayer::write_wav(const std::string& path, const InputFiles& inputs,
                                    Outputs& outputs) {
    if (output_ != Output::kVirtualClock) return "only a headless run writes the soundtrack";
    impl_->wav_failed = false;
    wav_error_.clear();
    return impl_->wav.open(path, inputs, &outputs);
}

void ModulePlayer::set_sample_sink(SampleSink* sink) {
    impl_->sink = sink;
}

std::int64_t ModulePlayer::frame_at(std::uint64_t count) const {
    const Impl& m = *impl_;
    // Whole samples that have started by the count, the first at start_time.
    if (count < m.start_time)
        return -std::int64_t(((m.start_time - count) * kMixRate + kPitHz - 1) / kPitHz);
    return std::int64_t((count - m.start_time) * kMixRate / kPitHz);
}

ModulePlayer::Position ModulePlayer::position() const {
    const std::uint32_t p = impl_->position.load(std::memory_order_relaxed);
    return {int(p >> 16), int(p & 0xFFFF)};
}

bool ModulePlayer::load(std::span<const std::uint8_t> module, std::string* why) {
    if (!sequencer_.load(module, why)) return false;
    // An hour of song: further than any scene begins in a module that reaches it.
    constexpr double kSyncHorizon = 3600;
    sync_times_ = sequencer_.sync_times(kSyncHorizon);
    return true;
}

bool ModulePlayer::start(std::atomic<std::uint32_t>& sync_count) {
    if (playing_) stop();
    Impl& m = *impl_;
    if (!sequencer_.start()) return false;
    m.sync_count = &sync_count;
    m.position = 0;
    m.until_real_time = fast_forward_first_ && m.clock->is_virtual();
    if (output_ == Output::kVirtualClock || m.until_real_time) {
        m.start_time = m.clock->now();
        m.next_time = m.start_time;
        m.frames_played = 0;
        m.last_tick.clear();
        m.clock->add_actor(&m);
        m.on_clock = true;
    } else {
        start_real_output({});
    }
    playing_ = true;
    return true;
}

void ModulePlayer::start_real_output(std::span<const std::int16_t> first) {
    Impl& m = *impl_;
    switch (output_) {
        case Output::kDevice:
            m.pending.assign(first.begin(), first.end());
            m.pending_at = 0;
            m.frames_out = 0;
            m.ring_head = 0;
            m.ring_tail = 0;
            m.running = true;
            m.thread = std::thread([&m] { m.release_loop(); });
            SDL_PauseAudioDevice(m.device, 0);
            break;
        case Output::kSequencer:
            m.running = true;
            m.thread = std::thread([&m] { m.sequencer_loop(); });
            break;
        case Output::kVirtualClock:
            break;
    }
}

void ModulePlayer::follow_real_clock() {
    Impl& m = *impl_;
    if (!playing_ || !m.until_real_time) return;
    // The clock has dropped its actors; the device goes on inside the tick played last, at the
    // sample that plays now.
    m.on_clock = false;
    m.until_real_time = false;
    const std::int64_t now_frame = frame_at(m.clock->now());
    const std::size_t into = std::size_t(std::clamp<std::int64_t>(
        now_frame - std::int64_t(m.last_tick_frame), 0, std::int64_t(m.last_tick.size() / 2)));
    start_real_output(std::span<const std::int16_t>(m.last_tick).subspan(into * 2));
}

void ModulePlayer::stop() {
    if (!playing_) return;
    playing_ = false;
    Impl& m = *impl_;
    if (m.on_clock) {
        m.clock->remove_actor(&m);
        m.on_clock = false;
        if (output_ == Output::kVirtualClock) {
            // What was heard: the samples up to the clock's present moment. The file takes its
            // name with the run's other outputs, once the whole run has succeeded.
            const std::uint64_t heard = (m.clock->now() - m.start_time) * kMixRate / kPitHz;
            if (m.wav.is_open()) wav_error_ = m.wav.finish(heard);
        }
    } else if (output_ == Output::kDevice) {
        SDL_PauseAudioDevice(m.device, 1);
        SDL_LockAudioDevice(m.device);  // waits for a callback still running
        SDL_UnlockAudioDevice(m.device);
        m.stop_threads();
    } else if (output_ == Output::kSequencer) {
        m.stop_threads();
    }
    m.until_real_time = false;
    sequencer_.end();
}

}  // namespace host
