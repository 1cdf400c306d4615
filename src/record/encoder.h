// The ffmpeg program as the capture's encoder: a child process fed pictures and samples through
// one pipe, writing under a temporary name that becomes the output's only when the run succeeds.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/nut.h"
#include "host/native/child_process.h"
#include "host/native/output_file.h"

namespace record {

// How the file is encoded, from its extension.
enum class VideoForm {
    kMp4,       // .mp4: H.264 (yuv420p) and AAC
    kLossless,  // .mkv: FFV1 (the picture's own RGB) and FLAC, for exact comparisons
};
// The form a file name asks for; false when it names neither (.mp4 or .mkv, any case).
bool video_form_of(const std::string& path, VideoForm& form);

struct EncoderSettings {
    std::string output;  // the final name
    VideoForm form = VideoForm::kMp4;
    int width = 0, height = 0;  // the pictures: blue, green, red, 0 per pixel, rows top first
    // Pictures a second, as a fraction.
    std::uint32_t rate_numerator = 0, rate_denominator = 1;
};

// The arguments ffmpeg is started with (argument 0 is "ffmpeg"): pictures and 16-bit stereo
// samples at the mix rate in one NUT stream on descriptor 3, the file written to `temporary`.
std::vector<std::string> ffmpeg_arguments(const EncoderSettings& settings,
                                          const std::string& temporary);

// An ffmpeg that takes no byte for this long, while it runs and is not stopped, has stopped
// working: no encoder of these pictures takes a second over one of them.
inline constexpr std::chrono::seconds kEncoderStallLimit{5};

// Starts ffmpeg, found on the PATH, with an argument vector (no shell), in a process group of
// its own so that Ctrl-C at the terminal reaches only this program, which decides what to keep.
// A failure to start (no ffmpeg, no folder to write in) ends the run: platform::Exit, code 1.
// Whatever ffmpeg does is seen at once: its end (with its reason, from its last line), its being
// stopped, its taking nothing (kEncoderStallLimit), and Ctrl-C; each ends the run with one
// line (platform::Exit, code 1) and nothing kept.
class Encoder {
  public:
    // The file is one of `outputs`, checked against `inputs`, and takes its name with the others
    // (Outputs::commit) once finish has succeeded.
    Encoder(const EncoderSettings& settings, const host::InputFiles& inputs,
            host::Outputs& outputs);
    ~Encoder();  // unfinished: abandon()
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // One picture, as its `height` lines of width x 4 bytes each (lines may share their bytes),
    // and the samples that follow it in time.
    void write_picture(std::span<const std::uint8_t* const> lines);
    void write_samples(std::span<const std::int16_t> samples);
    // Ends the input and waits for ffmpeg to finish the file.
    void finish();
    // Stops ffmpeg at once and removes what it wrote.
    void abandon();

  private:
    // Every byte of the pieces to ffmpeg, watching it and the keys while the pipe is full.
    void write(std::span<const host::ChildProcess::Piece> pieces);
    // While a write waits for room: ffmpeg's end, its stop or its stall, and Ctrl-C, each end
    // the capture.
    void watch();
    // Looks at ffmpeg without waiting: a stopped one ends the capture.
    host::ChildProcess::State look_at_child();
    // Waits for ffmpeg's end (the input closed); "" when it succeeded, else why not.
    std::string wait_for_end();
    std::string reason() const;
    [[noreturn]] void fail(const std::string& why);
    [[noreturn]] void interrupted();

    EncoderSettings settings_;
    host::OutputFile file_;
    host::ChildProcess child_;
    std::vector<host::ChildProcess::Piece> pieces_;
    formats::nut::Frames frames_;
    std::uint64_t pictures_ = 0, sample_frames_ = 0;
};

}  // namespace record
