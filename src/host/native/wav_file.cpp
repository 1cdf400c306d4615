// The soundtrack's WAV file, through the system's calls so that each write's result is known.
#include "host/native/wav_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/little_endian.h"
#include "platform/timing.h"

namespace host {

namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kBufferBytes = 1 << 16;
// A WAV file's sizes are 32-bit: longer runs keep their first part.
constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 4;

void header(std::uint8_t* h, std::uint32_t data_bytes) {
    std::memcpy(h, "RIFF", 4);
    base::store_le32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    base::store_le32(h + 16, 16);
    base::store_le16(h + 20, 1);  // PCM
    base::store_le16(h + 22, 2);
    base::store_le32(h + 24, platform::kMixRate);
    base::store_le32(h + 28, platform::kMixRate * 4);
    base::store_le16(h + 32, 4);
    base::store_le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    base::store_le32(h + 40, data_bytes);
}

}  // namespace

std::string WavWriter::open(const std::string& path, const InputFiles& inputs, Outputs* outputs) {
    frames_ = 0;
    finished_ = false;
    buffer_.assign(kHeaderBytes, 0);  // completed at the end
    buffer_.reserve(kBufferBytes);
    return file_.open(path, inputs, outputs);
}

bool WavWriter::write(std::span<const std::int16_t> samples) {
    if (!file_.is_open() || finished_ || !file_.error().empty()) return false;
    // Past what a WAV file can hold nothing is kept, so nothing is written.
    const std::uint64_t room = kMaxFrames - std::min(frames_, kMaxFrames);
    const std::size_t frames = std::size_t(std::min<std::uint64_t>(samples.size() / 2, room));
    for (std::size_t i = 0; i < frames * 2; ++i) {  // little-endian whatever the host
        buffer_.push_back(std::uint8_t(samples[i]));
        buffer_.push_back(std::uint8_t(std::uint16_t(samples[i]) >> 8));
    }
    frames_ += frames;
    if (buffer_.size() >= kBufferBytes) {
        if (!file_.write(buffer_.data(), buffer_.size())) return false;
        buffer_.clear();
    }
    return true;
}

std::string WavWriter::finish(std::uint64_t frames) {
    if (!file_.is_open()) return file_.error();
    if (finished_) return file_.error();
    finished_ = true;
    frames = std::min(std::min(frames, frames_), kMaxFrames);
    const std::uint64_t data_bytes = frames * 4;
    std::uint8_t h[kHeaderBytes];
    header(h, std::uint32_t(data_bytes));
    if (file_.write(buffer_.data(), buffer_.size())) {
        buffer_.clear();
        if (::pwrite(file_.fd(), h, kHeaderBytes, 0) != ssize_t(kHeaderBytes))
            file_.fail(errno ? errno : ENOSPC);
    }
    if (file_.error().empty() && ::ftruncate(file_.fd(), off_t(kHeaderBytes + data_bytes)) != 0)
        file_.fail(errno);
    frames_ = frames;
    const std::string why = file_.close();
    if (!why.empty()) file_.discard();
    return why;
}

}  // namespace host
