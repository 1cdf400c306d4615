// A small writer for Extended Module (XM 1.04) files from a plain data model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xm_writer {

// One pattern cell. note: 0 none, 1..96 (1 = C-0), 97 key off. instrument: 0 none, 1..128.
// volume: the volume column byte as stored (0 none, 0x10..0x50 set volume 0..64, 0x60.. commands).
struct XmCell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t param = 0;

    bool operator==(const XmCell&) const = default;
};

inline constexpr std::uint8_t kXmKeyOff = 97;

struct XmPattern {
    int rows = 64;              // 1..256
    int channels = 0;           // must equal the module's channel count
    std::vector<XmCell> cells;  // rows x channels, row-major

    XmPattern() = default;
    XmPattern(int row_count, int channel_count)
        : rows(row_count),
          channels(channel_count),
          cells(static_cast<std::size_t>(row_count) * static_cast<std::size_t>(channel_count)) {}
    XmCell& at(int row, int channel) {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) +
                     static_cast<std::size_t>(channel)];
    }
    const XmCell& at(int row, int channel) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) +
                     static_cast<std::size_t>(channel)];
    }
    bool operator==(const XmPattern&) const = default;
};

struct XmEnvelopePoint {
    std::uint16_t x = 0;  // ticks from the note start, rising
    std::uint16_t y = 0;  // 0..64
};

struct XmEnvelope {
    std::vector<XmEnvelopePoint> points;  // at most 12
    bool enabled = false;
    bool sustain = false;
    bool loop = false;
    std::uint8_t sustain_point = 0;
    std::uint8_t loop_start = 0;
    std::uint8_t loop_end = 0;
};

enum class XmLoop : std::uint8_t { kNone = 0, kForward = 1, kPingPong = 2 };

struct XmSample {
    std::string name;  // at most 22 characters
    bool sixteen_bit = true;
    std::vector<std::int16_t> data;  // sample frames; 8-bit samples hold -128..127
    XmLoop loop = XmLoop::kNone;
    std::uint32_t loop_start = 0;   // in sample frames
    std::uint32_t loop_length = 0;  // in sample frames
    std::uint8_t volume = 64;       // 0..64
    std::int8_t finetune = 0;
    std::uint8_t panning = 128;
    std::int8_t relative_note = 0;  // semitones; 0 plays C-4 at 8363 Hz
};

struct XmInstrument {
    std::string name;                            // at most 22 characters
    std::vector<XmSample> samples;               // at most 16
    std::array<std::uint8_t, 96> note_sample{};  // sample index per note
    XmEnvelope volume_envelope;
    XmEnvelope panning_envelope;
    std::uint8_t vibrato_type = 0;
    std::uint8_t vibrato_sweep = 0;
    std::uint8_t vibrato_depth = 0;
    std::uint8_t vibrato_rate = 0;
    std::uint16_t fadeout = 0;
};

struct XmModule {
    std::string name;                            // at most 20 characters
    std::string tracker_name = "compose_music";  // at most 20 characters
    std::uint16_t restart_position = 0;          // index into orders
    int channels = 8;                            // 1..32
    std::uint16_t speed = 6;                     // ticks per row, 1..31
    std::uint16_t bpm = 125;                     // 32..255
    bool linear_frequencies = true;
    std::vector<std::uint8_t> orders;       // 1..256 entries, each a pattern index
    std::vector<XmPattern> patterns;        // at most 256
    std::vector<XmInstrument> instruments;  // at most 128
};

// The file's bytes. Throws std::invalid_argument naming the first field out of range.
std::vector<std::uint8_t> write_xm(const XmModule& module);

// Writes the file; on failure returns false and puts a line for the user into error.
bool write_xm_file(const XmModule& module, const std::string& path, std::string& error);

// Seconds of playing time of one row at the given speed and BPM (2.5 s / BPM per tick).
inline double xm_row_seconds(int speed, int bpm) {
    return speed * 2.5 / bpm;
}

}  // namespace xm_writer
