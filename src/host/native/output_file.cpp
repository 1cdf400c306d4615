// Output files through the system's calls: the temporary file opened exclusively and without
// following links, every write checked, and one rename that puts the finished file in place.
#include "host/native/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/escape.h"
#include "host/native/debris.h"

namespace host {

namespace {

// Why a target of this type cannot be replaced by a complete file under its name.
std::string not_writable_whole(mode_t mode) {
    if (S_ISDIR(mode)) return not_regular(mode);
    return not_regular(mode) + ", which cannot be written whole";
}

}  // namespace

std::string unwritable_target(const std::string& target, const InputFiles& inputs) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return not_writable_whole(st.st_mode);
    if (const auto input = inputs.find(target)) {
        if (*input == target) return "it is a file " + inputs.reader() + " reads";
        return "it is the same file as " + base::escaped(*input) + ", which " + inputs.reader() +
               " reads";
    }
    return {};
}

std::string cannot_write(const std::string& target, const std::string& why) {
    return "Cannot write " + base::escaped(target) + ": " + why;
}

OutputFile::~OutputFile() {
    discard();
}

std::string OutputFile::open(const std::string& target, const InputFiles& inputs, Outputs* outputs,
                             bool to_disk) {
    discard();
    if (std::string why = unwritable_target(target, inputs); !why.empty()) return why;
    // Beside the target, so that the rename at the end stays on one file system; hidden, and
    // named for this process. Made here, exclusively and without following a link: a name that
    // someone has put there (a link to another file) is never written through.
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    for (int attempt = 0; fd_ < 0; ++attempt) {
        if (attempt == 100) return error_text(EEXIST);
        std::string name = ".";
        name += path.filename().string();
        name += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        temporary_ = (folder / name).string();
        const SignalsHeld held;
        do {
            fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0666);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0 && errno != EEXIST) {
            const int error = errno;
            temporary_.clear();
            return error_text(error);
        }
        if (fd_ >= 0) debris_slot_ = remember_temporary(temporary_);
    }
    target_ = target;
    inputs_ = &inputs;
    closed_ = false;
    to_disk_ = to_disk;
    error_.clear();
    outputs_ = outputs;
    if (outputs_) outputs_->files_.push_back(this);
    return {};
}

void OutputFile::fail(int error) {
    if (error_.empty()) error_ = error_text(error);
}

bool OutputFile::write(const void* bytes, std::size_t size) {
    if (fd_ < 0 || closed_ || !error_.empty()) return false;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

std::string OutputFile::close() {
    if (fd_ < 0) return error_.empty() ? "not open" : error_;
    if (closed_) return error_;
    // A full disk may only show when the data reaches it.
    if (to_disk_ && error_.empty() && ::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    closed_ = true;
    return error_;
}

namespace {

// The temporary file under the target's name, unless something has that name already: a
// rename that replaces nothing, or, where the file system has none, a second link.
bool rename_new(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

std::string OutputFile::commit(Existing existing) {
    std::string why = close();
    if (why.empty()) why = unwritable_target(target_, *inputs_);
    if (why.empty()) {
        const bool renamed = existing == kReplace
                                 ? ::rename(temporary_.c_str(), target_.c_str()) == 0
                                 : rename_new(temporary_, target_);
        if (!renamed) why = errno == EEXIST ? "it is there already" : error_text(errno);
    }
    if (why.empty()) {
        temporary_.clear();
        // Nothing is left to remove; the descriptor is closed already.
        fd_ = -1;
    }
    discard();
    return why;
}

void OutputFile::discard() {
    if (outputs_) {
        auto& files = outputs_->files_;
        files.erase(std::remove(files.begin(), files.end(), this), files.end());
        outputs_ = nullptr;
    }
    if (fd_ >= 0 && !closed_) ::close(fd_);
    fd_ = -1;
    closed_ = false;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    forget_temporary(debris_slot_);
    debris_slot_ = -1;
}

std::string Outputs::check() const {
    for (const OutputFile* file : files_)
        if (std::string why = unwritable_target(file->target(), *file->inputs_); !why.empty())
            return cannot_write(file->target(), why);
    return {};
}

std::string Outputs::commit() {
    std::string failure;
    // Each commit takes its file off the list.
    while (!files_.empty()) {
        OutputFile* file = files_.front();
        const std::string target = file->target();
        if (!failure.empty()) {
            file->discard();
            continue;
        }
        if (std::string why = file->commit(); !why.empty()) failure = cannot_write(target, why);
    }
    return failure;
}

std::string make_folder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!ec && !std::filesystem::is_directory(path, ec)) return "not a folder";
    return ec ? ec.message() : std::string();
}

std::string folder_names(const std::string& path, std::vector<std::string>& names) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return ec ? ec.message() : std::string();
}

}  // namespace host
