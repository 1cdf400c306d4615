// The soundtrack as a WAV file: an output file (written under a temporary name beside its
// target, every write checked) put in place only when it is complete and the run has succeeded.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/machine/input_files.h"
#include "host/native/output_file.h"

namespace host {

// Writes 16-bit stereo samples at kMixRate. The target keeps what it held until commit puts the
// complete file in its place; a writer destroyed before that removes its temporary file.
class WavWriter {
  public:
    // Empty, or why path cannot be written (OutputFile::open). With `outputs`, the run commits
    // it with its other files.
    std::string open(const std::string& path, const InputFiles& inputs, Outputs* outputs = nullptr);
    // False once a write has failed; nothing more is written after that.
    bool write(std::span<const std::int16_t> samples);
    // Keeps the first `frames` sample frames (at most what a WAV file can hold), completes the
    // header and closes the file, still under its temporary name. Empty, or why it could not be
    // written.
    std::string finish(std::uint64_t frames);
    // After finish: the file under its name (OutputFile::commit). Empty, or why not.
    std::string commit() { return file_.commit(); }
    bool is_open() const { return file_.is_open(); }
    std::uint64_t frames_written() const { return frames_; }

  private:
    OutputFile file_;
    bool finished_ = false;
    std::uint64_t frames_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace host
