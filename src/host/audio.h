// The music's output: libxmp stepped one tracker tick at a time, on the sound device, on a
// real-time sequencer thread, or on the virtual clock, raising the sync count as rows are heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/files.h"
#include "host/sequencer.h"
#include "host/wav_file.h"
#include "platform/timing.h"

namespace host {

// The music player of the program: chooses an output, loads, starts and stops.
class MusicPlayer {
  public:
    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    enum class Output { kDevice, kSequencer, kVirtualClock };
    // Opens the host's sound device unless `want_device` is false or none opens; the music then
    // runs on the sequencer thread, or on `virtual_clock` when one is given (headless).
    // Returns the device's name, "No sound" without one.
    std::string open(bool want_device, Clock* virtual_clock);
    Output output() const { return output_; }
    // Headless only: write what is played to this file (see WavWriter), which must not be one of
    // `inputs`. Empty, or why the file cannot be written.
    std::string write_wav(const std::string& path, const InputFiles& inputs);
    // After stop: empty, or why the file asked for could not be written. A write that fails
    // during the show ends it, as a quit request does.
    const std::string& wav_error() const { return wav_error_; }

    bool load(std::span<const std::uint8_t> module, std::string* why = nullptr);
    const formats::XmSyncMap& sync_map() const { return sequencer_.sync_map(); }
    const formats::XmContents& contents() const { return sequencer_.contents(); }
    bool start(std::atomic<std::uint32_t>& sync_count);
    void stop();
    // The order position and row of the tick played last (mixed last, on a sound device).
    struct Position {
        int order = 0, row = 0;
    };
    Position position() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TickSequencer sequencer_;
    Output output_ = Output::kSequencer;
    bool playing_ = false;
    std::string wav_error_;
};

}  // namespace host
