// The present log: buffered lines, every write checked, a rename at the end.
#include "host/present_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>

#include "platform/platform.h"

namespace host {

namespace {

[[noreturn]] void cannot_write(const std::string& path, int error) {
    throw platform::Exit{1, "sunrise: cannot write " + path + ": " + std::strerror(error)};
}

}  // namespace

PresentLog::PresentLog(const std::string& path) : path_(path) {
    // Beside the target, so that the rename at the end stays on one file system; hidden, and
    // named for this process.
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    int fd = -1;
    // The process id and attempt number make the name, as ".out.csv.part-812-0" for "out.csv".
    // O_EXCL refuses a name already taken, and only that refusal moves on to the next number; any
    // other error ends the search.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        std::string name(1, '.');
        name += target.filename().string();
        name += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        temporary_ = (folder / name).string();
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) cannot_write(path_, errno);
    }
    if (fd < 0) cannot_write(path_, EEXIST);
    file_ = ::fdopen(fd, "w");
    if (file_ == nullptr) {
        // Saved first, as the calls below may change errno. The throw leaves the constructor, so
        // the destructor will not run and the clean-up has to happen here.
        const int error = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        cannot_write(path_, error);
    }
    // A failure here is only recorded: shown() then writes nothing and finish() throws it.
    if (std::fputs("time_us,refresh,frame,tick\n", file_) < 0) error_ = errno;
}

PresentLog::~PresentLog() {
    // Null once finish() has taken the file, which it has by then renamed or removed.
    if (file_ == nullptr) return;
    std::fclose(file_);
    ::unlink(temporary_.c_str());
}

void PresentLog::shown(std::uint64_t time_us, std::optional<std::uint64_t> refresh,
                       std::optional<std::uint32_t> frame, std::optional<std::uint16_t> tick) {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr || error_ != 0) return;
    // The longest line is 20 + 20 + 10 + 5 digits, three commas and a newline, 59 characters, so n
    // stays inside the buffer.
    char line[96];
    int n = std::snprintf(line, sizeof line, "%" PRIu64 ",", time_us);
    if (refresh) n += std::snprintf(line + n, sizeof line - std::size_t(n), "%" PRIu64, *refresh);
    // Written even when the value is absent, to keep the columns in place: "16683,,1,4" has no
    // refresh.
    line[n++] = ',';
    if (frame) n += std::snprintf(line + n, sizeof line - std::size_t(n), "%u", unsigned(*frame));
    line[n++] = ',';
    if (tick) n += std::snprintf(line + n, sizeof line - std::size_t(n), "%u", unsigned(*tick));
    line[n++] = '\n';
    if (std::fwrite(line, 1, std::size_t(n), file_) != std::size_t(n)) error_ = errno ? errno : EIO;
}

void PresentLog::finish() {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    // Cleared before anything can throw, so that the destructor does not close the file twice and
    // a late shown() is ignored.
    file_ = nullptr;
    // Buffered lines may fail only now, so the rename waits for both results.
    if (std::fflush(file) != 0 && error_ == 0) error_ = errno;
    if (std::fclose(file) != 0 && error_ == 0) error_ = errno;
    if (error_ == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) error_ = errno;
    if (error_ != 0) {
        ::unlink(temporary_.c_str());
        cannot_write(path_, error_);
    }
}

}  // namespace host
