// The ffmpeg program as the capture's encoder: a child process fed raw pictures and samples
// through pipes, writing under a temporary name that becomes the output's only when it succeeds.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace host {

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

// The arguments ffmpeg is started with (argument 0 is "ffmpeg"): pictures on descriptor 3,
// 16-bit stereo samples at the mix rate on descriptor 4, the file written to `temporary`.
std::vector<std::string> ffmpeg_arguments(const EncoderSettings& settings,
                                          const std::string& temporary);

// Starts ffmpeg, found on the PATH, with an argument vector (no shell), in a process group of
// its own so that Ctrl-C at the terminal reaches only this program, which decides what to keep.
// A failure to start (no ffmpeg, no folder to write in) ends the run: platform::Exit, code 1.
class Encoder {
  public:
    explicit Encoder(const EncoderSettings& settings);
    ~Encoder();  // unfinished: abandon()
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // One picture, as its `height` lines of width x 4 bytes each (lines may share their bytes),
    // and samples. A write that ffmpeg no longer takes ends the run with ffmpeg's reason
    // (platform::Exit, code 1), nothing kept.
    void write_picture(std::span<const std::uint8_t* const> lines);
    void write_samples(std::span<const std::int16_t> samples);
    // Ends the input and waits for ffmpeg; its file takes the final name only if it succeeded.
    // Otherwise platform::Exit with ffmpeg's reason, nothing kept.
    void finish();
    // Stops ffmpeg at once and removes what it wrote.
    void abandon();

  private:
    // Every byte of the pieces, in order, however many writes the pipe takes.
    struct Piece {
        const void* data;
        std::size_t bytes;
    };
    void write_all(int& fd, std::span<const Piece> pieces);
    void write_all(int& fd, const void* data, std::size_t bytes) {
        const Piece piece{data, bytes};
        write_all(fd, std::span<const Piece>(&piece, 1));
    }
    // Waits for ffmpeg; "" when it succeeded, else why not.
    std::string wait_for_end();
    [[noreturn]] void fail(const std::string& why);

    EncoderSettings settings_;
    std::string temporary_;
    pid_t pid_ = -1;
    int video_fd_ = -1, audio_fd_ = -1, errors_fd_ = -1;
    std::thread error_reader_;
    std::string errors_;  // what ffmpeg said on its error stream, the end of it
    std::vector<Piece> pieces_;
};

}  // namespace host
