// The music's output: libxmp stepped one tracker tick at a time, on the sound device, on a
// real-time sequencer thread, or on the virtual clock, raising the sync count as rows are heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/xm_sync.h"
#include "host/clock.h"
#include "platform/timing.h"

namespace host {

using platform::kMixRate;

// libxmp's version, e.g. "4.5.0".
std::string player_version();
// A module file named by the user (a path, not a data file name); nullopt when unreadable.
std::optional<std::vector<std::uint8_t>> read_module_file(const std::string& path);

// One libxmp player: the module in its playing form and the tracker tick it plays next.
// Not thread-safe; whoever plays it owns it.
class TickSequencer {
  public:
    TickSequencer();
    ~TickSequencer();
    TickSequencer(const TickSequencer&) = delete;
    TickSequencer& operator=(const TickSequencer&) = delete;

    // Scans the module for its sync rows and loads the copy without 'W' effects. False (with a
    // reason) for a malformed module or one libxmp refuses.
    bool load(std::span<const std::uint8_t> module, std::string* why = nullptr);
    const formats::XmSyncMap& sync_map() const { return sync_map_; }
    // Starts from the beginning of the song.
    bool start();
    // About when (seconds from the song's start) the sync rows come in one pass through the order
    // list: each position's start as the player times it, rows at that position's speed. Leaves
    // the player stopped.
    std::vector<double> sync_seconds();

    struct Tick {
        std::span<const std::int16_t> samples;  // interleaved left, right
        bool sync_row = false;                  // a row with the sync command starts here
        int position = 0, row = 0, frame = 0;   // where the song is
    };
    // Plays one tracker tick. At the song's end the song goes on at its restart position.
    Tick next_tick();
    void end();

  private:
    void* context_ = nullptr;  // xmp_context
    formats::XmSyncMap sync_map_;
    bool loaded_ = false, playing_ = false;
    std::vector<std::int16_t> silence_;
};

// Writes 16-bit stereo samples at kMixRate to a WAV file; the header's sizes are set at close.
class WavWriter {
  public:
    ~WavWriter();
    bool open(const std::string& path);
    void write(std::span<const std::int16_t> samples);
    // Keeps only the first `frames` sample frames and completes the header.
    void close(std::uint64_t frames);
    std::uint64_t frames_written() const { return frames_; }
    bool is_open() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::uint64_t frames_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// Takes the samples the music plays on the virtual clock, as they are played (a capture).
class SampleSink {
  public:
    virtual ~SampleSink() = default;
    // Interleaved left, right; `first_frame` counts the sample frames played before these.
    virtual void played(std::uint64_t first_frame, std::span<const std::int16_t> samples) = 0;
};

// The music player of the program: chooses an output, loads, starts and stops.
class MusicPlayer {
  public:
    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    enum class Output { Device, Sequencer, VirtualClock };
    // Opens the host's sound device unless `want_device` is false or none opens; the music then
    // runs on the sequencer thread, or on `virtual_clock` when one is given (headless).
    // `fast_forward_first`: the device or the sequencer start only at follow_real_clock; until
    // then the music plays on the host's clock, still virtual. Real outputs keep to the host's
    // clock's counts (so they stand still while it is paused).
    // Returns the device's name, "No sound" without one.
    std::string open(bool want_device, Clock* virtual_clock, bool fast_forward_first = false);
    Output output() const { return output_; }
    // Headless only: write what is played to this file. False when it cannot be created.
    bool write_wav(const std::string& path);
    // Headless only: every sample played from now on also goes to `sink` (nullptr: none).
    void set_sample_sink(SampleSink* sink);
    // On the virtual clock: the sample frame that plays at clock count `count` (negative before
    // the music started).
    std::int64_t frame_at(std::uint64_t count) const;

    bool load(std::span<const std::uint8_t> module, std::string* why = nullptr);
    const formats::XmSyncMap& sync_map() const { return sequencer_.sync_map(); }
    // The loaded module's sync rows, about when they come (TickSequencer::sync_seconds).
    const std::vector<double>& sync_seconds() const { return sync_seconds_; }
    // Opened to fast-forward first, the music plays on the virtual clock until
    // follow_real_clock, then on the output open chose, from where the song has got to.
    bool start(std::atomic<std::uint32_t>& sync_count);
    void follow_real_clock();
    void stop();
    // The order position and row of the tick played last (mixed last, on a sound device).
    struct Position {
        int order = 0, row = 0;
    };
    Position position() const;

  private:
    // The device or the sequencer thread, the device beginning with `first`.
    void start_real_output(std::span<const std::int16_t> first);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    TickSequencer sequencer_;
    Output output_ = Output::Sequencer;
    bool fast_forward_first_ = false;
    bool playing_ = false;
    std::vector<double> sync_seconds_;
};

}  // namespace host
