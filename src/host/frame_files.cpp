// Frame dumps and the scene log, with every write checked.
#include "host/frame_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/png_file.h"

namespace host {

namespace {

// Writes selected frames as PNG files and a CSV line for each frame presented to the log. Both
// observers report failure through cannot_write, which throws platform::Exit with code 1, so their
// callers get no status to check. SceneLog's lines pass through stdio's buffer, so a full disk may
// show only in finish, which must come after the last presented frame. The destructor closes the
// file without reporting anything.
[[noreturn]] void cannot_write(const std::string& what, const std::string& why) {
    throw platform::Exit{1, "sunrise: cannot write " + what + (why.empty() ? "" : ": " + why)};
}

}  // namespace

FrameDump::FrameDump(std::string directory, std::uint32_t every)
    : directory_(std::move(directory)), every_(every == 0 ? 1 : every) {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec || !std::filesystem::is_directory(directory_, ec))
        cannot_write("frames to " + directory_, ec ? ec.message() : "not a folder");
}

void FrameDump::presented(std::uint32_t number, const show::PresentedFrame& frame) {
    // With every_ at 3, frames 0, 3 and 6 are kept.
    if (number % every_ != 0) return;
    char name[32];
    // Six digits are a minimum width: even a ten-digit number makes 21 characters and the
    // terminator, which fits.
    std::snprintf(name, sizeof name, "/frame_%06u.png", unsigned(number));
    const std::string path = directory_ + name;
    if (!write_png(path, frame.frame.bytes.data(), gfx::ScreenBuffer::kWidth,
                   gfx::ScreenBuffer::kHeight, gfx::ScreenBuffer::kPitch, PngSource::kBgrx))
        cannot_write(path, "");
}

SceneLog::SceneLog(const std::string& path, platform::MusicPlayer& music)
    : path_(path), music_(music), file_(std::fopen(path.c_str(), "w")) {
    if (file_ == nullptr) cannot_write(path_, std::strerror(errno));
    if (std::fputs("frame,tick,scene,sync_count,sync_tick,order,row\n", file_) < 0)
        cannot_write(path_, std::strerror(errno));
}

SceneLog::~SceneLog() {
    if (file_ != nullptr) std::fclose(file_);
}

void SceneLog::presented(std::uint32_t number, const show::PresentedFrame& frame) {
    const platform::SongPosition at = music_.position();
    if (std::fprintf(file_, "%u,%u,%d,%u,%u,%d,%d\n", unsigned(number), unsigned(frame.tick),
                     frame.scene, unsigned(frame.sync_count), unsigned(frame.sync_tick), at.order,
                     at.row) < 0)
        cannot_write(path_, std::strerror(errno));
}

void SceneLog::finish() {
    std::FILE* file = file_;
    // Cleared before anything can throw, so the destructor does not close the file a second time.
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0;
    // fclose may change errno, so the flush's error is kept for the message.
    const int saved = errno;
    if (std::fclose(file) != 0 || !flushed)
        cannot_write(path_, std::strerror(flushed ? errno : saved));
}

}  // namespace host
