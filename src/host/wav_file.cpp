// The soundtrack's WAV file, through the system's calls so that each write's result is known.
#include "host/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/escape.h"
#include "base/little_endian.h"
#include "host/files.h"
#include "platform/timing.h"

namespace host {

namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kBufferBytes = 1 << 16;
// A WAV file's sizes are 32-bit: longer runs keep their first part.
constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 4;

// Why a file of this type cannot be replaced by a complete file under its name.
std::string not_writable_whole(mode_t mode) {
    if (S_ISDIR(mode)) return not_regular(mode);
    return not_regular(mode) + ", which cannot be written whole";
}

// Why path cannot be written when it is the input file read as `input`.
std::string an_input(const std::string& path, const std::string& input) {
    if (input == path) return "it is a file the show reads";
    return "it is the same file as " + base::escaped(input) + ", which the show reads";
}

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

WavWriter::~WavWriter() {
    discard();
}

std::string WavWriter::open(const std::string& path, const InputFiles& inputs) {
    discard();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return not_writable_whole(st.st_mode);
    if (const auto input = inputs.find(path)) return an_input(path, *input);
    // Beside the target, so that the rename at the end stays on one file system.
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        temp_path_ = (folder / name).string();
        fd = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return error_text(errno);
    }
    if (fd < 0) return error_text(EEXIST);
    fd_ = fd;
    path_ = path;
    inputs_ = &inputs;
    error_.clear();
    frames_ = 0;
    buffer_.assign(kHeaderBytes, 0);  // completed at the end
    buffer_.reserve(kBufferBytes);
    return {};
}

void WavWriter::fail(int error) {
    if (error_.empty()) error_ = error_text(error);
}

bool WavWriter::write_out(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

bool WavWriter::write(std::span<const std::int16_t> samples) {
    if (fd_ < 0 || !error_.empty()) return false;
    // Past what a WAV file can hold nothing is kept, so nothing is written.
    const std::uint64_t room = kMaxFrames - std::min(frames_, kMaxFrames);
    const std::size_t frames = std::size_t(std::min<std::uint64_t>(samples.size() / 2, room));
    for (std::size_t i = 0; i < frames * 2; ++i) {  // little-endian whatever the host
        buffer_.push_back(std::uint8_t(samples[i]));
        buffer_.push_back(std::uint8_t(std::uint16_t(samples[i]) >> 8));
    }
    frames_ += frames;
    if (buffer_.size() >= kBufferBytes) {
        if (!write_out(buffer_.data(), buffer_.size())) return false;
        buffer_.clear();
    }
    return true;
}

std::string WavWriter::finish(std::uint64_t frames) {
    if (fd_ < 0) return error_;
    frames = std::min(std::min(frames, frames_), kMaxFrames);
    const std::uint64_t data_bytes = frames * 4;
    std::uint8_t h[kHeaderBytes];
    header(h, std::uint32_t(data_bytes));
    if (error_.empty() && write_out(buffer_.data(), buffer_.size())) {
        buffer_.clear();
        if (::pwrite(fd_, h, kHeaderBytes, 0) != ssize_t(kHeaderBytes))
            fail(errno ? errno : ENOSPC);
    }
    if (error_.empty() && ::ftruncate(fd_, off_t(kHeaderBytes + data_bytes)) != 0) fail(errno);
    // A full disk may only show when the data reaches it.
    if (error_.empty() && ::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    // The show may have read the target since the file was opened (the module is read later).
    if (error_.empty())
        if (const auto input = inputs_->find(path_)) error_ = an_input(path_, *input);
    if (error_.empty() && ::rename(temp_path_.c_str(), path_.c_str()) != 0) fail(errno);
    if (!error_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
    frames_ = frames;
    return error_;
}

void WavWriter::discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
}

}  // namespace host
