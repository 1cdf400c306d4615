// The soundtrack as a WAV file: written under a temporary name beside its target, every write
// checked, and put in place only when it is complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/files.h"

namespace host {

// Writes 16-bit stereo samples at kMixRate. The target keeps what it held until finish puts the
// complete file in its place; a writer destroyed before that removes its temporary file.
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Empty, or why path cannot be written this way: it is there but is no regular file (a
    // fifo, a device, a folder), it is one of `inputs`, or no file can be made beside it.
    std::string open(const std::string& path, const InputFiles& inputs);
    // False once a write has failed; nothing more is written after that.
    bool write(std::span<const std::int16_t> samples);
    // Keeps the first `frames` sample frames (at most what a WAV file can hold), completes the
    // header and puts the file in place. Empty, or why it could not be written.
    std::string finish(std::uint64_t frames);
    bool is_open() const { return fd_ >= 0; }
    std::uint64_t frames_written() const { return frames_; }

  private:
    bool write_out(const std::uint8_t* bytes, std::size_t size);
    void fail(int error);
    void discard();

    int fd_ = -1;
    std::string path_, temp_path_;
    const InputFiles* inputs_ = nullptr;
    std::string error_;
    std::uint64_t frames_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace host
