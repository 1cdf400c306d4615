// The music's output: libxmp stepped one tracker tick at a time, on the sound device, on a
// real-time sequencer thread, or on the virtual clock, raising the sync count as rows are heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/machine/clock.h"
#include "host/machine/input_files.h"
#include "host/native/sequencer.h"

namespace host {

class Outputs;

// Takes the samples the music plays on the virtual clock, as they are played (a capture).
class SampleSink {
  public:
    virtual ~SampleSink() = default;
    // Interleaved left, right; `first_frame` counts the sample frames played before these.
    virtual void played(std::uint64_t first_frame, std::span<const std::int16_t> samples) = 0;
};

// The soundtrack module's player (the platform's music reaches it through the host): chooses an
// output, loads, starts and stops.
class ModulePlayer {
  public:
    ModulePlayer();
    ~ModulePlayer();
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    enum class Output { kDevice, kSequencer, kVirtualClock };
    // Opens the host's sound device unless `want_device` is false or none opens; the music then
    // runs on the sequencer thread, or on `virtual_clock` when one is given (headless).
    // `fast_forward_first`: the device or the sequencer start only at follow_real_clock; until
    // then the music plays on the host's clock, still virtual. Real outputs keep to the host's
    // clock's counts (so they stand still while it is paused).
    // Returns the device's name, "No sound" without one.
    std::string open(bool want_device, Clock* virtual_clock, bool fast_forward_first = false);
    Output output() const { return output_; }
    // Headless only: write what is played to this file (see WavWriter), which must not be one of
    // `inputs`; it is one of `outputs`, kept only when the run succeeds. Empty, or why the file
    // cannot be written.
    std::string write_wav(const std::string& path, const InputFiles& inputs, Outputs& outputs);
    // After stop: empty, or why the file asked for could not be written. A write that fails
    // during the show ends it, as a quit request does.
    const std::string& wav_error() const { return wav_error_; }
    // Headless only: every sample played from now on also goes to `sink` (nullptr: none).
    void set_sample_sink(SampleSink* sink);
    // On the virtual clock: the sample frame that plays at clock count `count` (negative before
    // the music started).
    std::int64_t frame_at(std::uint64_t count) const;

    bool load(std::span<const std::uint8_t> module, std::string* why = nullptr);
    const formats::XmSyncMap& sync_map() const { return sequencer_.sync_map(); }
    const formats::XmContents& contents() const { return sequencer_.contents(); }
    // The loaded module's sync rows, about when they come over its first hour
    // (TickSequencer::sync_times).
    const TickSequencer::SyncTimes& sync_times() const { return sync_times_; }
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
    Output output_ = Output::kSequencer;
    bool fast_forward_first_ = false;
    bool playing_ = false;
    std::string wav_error_;
    TickSequencer::SyncTimes sync_times_;
};

}  // namespace host
