// Whole-file reads through the system's calls, checked at each step, and the identities of the
// files read.
#include "host/machine/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace host {

namespace {

// Owns the descriptor, so every return in read_file after the open closes it. Copying is deleted
// because two owners would close the same number twice.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::string error_text(int error) {
    std::string text = std::error_code(error, std::generic_category()).message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

std::string not_regular(unsigned mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "not a regular file (a fifo)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

platform::FileRead read_file(const std::string& path, std::uint64_t max_bytes,
                             FileIdentity* identity) {
    using Status = platform::FileRead::Status;
    platform::FileRead result;
    result.path = path;
    // Moves result out, so each use must return at once and leave result alone afterwards.
    const auto unreadable = [&](std::string reason) {
        result.status = Status::kUnreadable;
        result.reason = std::move(reason);
        return std::move(result);
    };
    // Non-blocking, so that opening a fifo with no writer returns at once (it is refused below).
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // ENOTDIR means that a folder part of the path is no folder, so nothing can be there and
        // the file counts as missing.
        if (errno == ENOENT || errno == ENOTDIR) {
            result.status = Status::kMissing;
            return result;
        }
        return unreadable(error_text(errno));
    }
    const FileDescriptor file(fd);
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the name is given to another file meanwhile.
    if (::fstat(fd, &st) != 0) return unreadable(error_text(errno));
    if (!S_ISREG(st.st_mode)) return unreadable(not_regular(st.st_mode));
    // Set before the size check, so a file refused as too large still reports its identity.
    if (identity) *identity = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    if (std::uint64_t(st.st_size) > max_bytes) {
        result.status = Status::kTooLarge;
        result.size = std::uint64_t(st.st_size);
        return result;
    }
    // The size found is only a first guess: the file may grow or shrink while it is read. It is
    // read into a buffer of that size, then on through a small one until its end.
    std::vector<std::uint8_t>& bytes = result.bytes;
    bytes.resize(std::size_t(st.st_size));
    std::size_t have = 0;
    std::uint8_t more[65536];
    for (;;) {
        // With a first size of 100 and a file that grows to 150, the buffer takes 100 bytes, then
        // the other 50 come through more and are appended. From then on have equals bytes.size(),
        // so reading stays on the small buffer until read returns 0.
        const bool in_place = have < bytes.size();
        std::uint8_t* into = in_place ? bytes.data() + have : more;
        const std::size_t room = in_place ? bytes.size() - have : sizeof more;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(error_text(errno));
        if (n == 0) break;
        if (!in_place) {
            // Only appended bytes need this check, since the first buffer is within the limit.
            // With a limit of 120, 100 bytes held and 50 more read, the size reported is 150: what
            // was read so far, not the file's full length.
            if (have + std::size_t(n) > max_bytes) {
                result.status = Status::kTooLarge;
                result.size = have + std::size_t(n);
                bytes.clear();
                return result;
            }
            bytes.insert(bytes.end(), more, more + n);
        }
        have += std::size_t(n);
    }
    // Cuts the unfilled tail when the file shrank: a buffer of 100 that received 60 bytes ends at
    // 60.
    bytes.resize(have);
    return result;
}

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat st {};
    // Any failure of stat gives nullopt, a folder that may not be searched as well as an absent
    // file.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

namespace {

// The path as one place on the disk, however it was written.
std::filesystem::path place(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec).lexically_normal();
    // Normalising "a/" keeps the final slash, which leaves an empty filename; taking the parent
    // then gives the same path as "a". Links are not resolved here.
    if (p.has_parent_path() && p.filename().empty()) p = p.parent_path();
    return p;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    // Comparing the spelling first also matches two paths to a file that does not exist yet, which
    // has no identity to compare.
    if (place(a) == place(b)) return true;
    const auto ia = identity_of(a), ib = identity_of(b);
    return ia && ib && *ia == *ib;
}

void InputFiles::add(const FileIdentity& identity, const std::string& path) {
    // A file added again under another name keeps the path it was first added with.
    for (const auto& [known, known_path] : files_)
        if (known == identity) return;
    files_.emplace_back(identity, path);
}

std::optional<std::string> InputFiles::find(const std::string& path) const {
    const std::optional<FileIdentity> identity = identity_of(path);
    if (!identity) return std::nullopt;
    for (const auto& [known, known_path] : files_)
        if (known == *identity) return known_path;
    return std::nullopt;
}

}  // namespace host
