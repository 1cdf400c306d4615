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
    // Headless only: write what is played to this file. False when it cannot be created.
    bool write_wav(const std::string& path);

    bool load(std::span<const std::uint8_t> module, std::string* why = nullptr);
    const formats::XmSyncMap& sync_map() const { return sequencer_.sync_map(); }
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
};

}  // namespace host
