// The encoder process: ffmpeg started with posix_spawnp and an argument vector, its pipes, its
// error lines, the temporary file and the rename that ends a successful capture.
#include "host/encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "host/keyboard.h"
#include "platform/platform.h"
#include "platform/timing.h"

extern char** environ;

namespace host {

namespace {

namespace fs = std::filesystem;

// Descriptors below this are the standard ones and the two the child reads its input from, so
// ours are moved above it: a dup2 onto the same number would keep its close-on-exec flag.
constexpr int kFirstOwnDescriptor = 10;
constexpr int kPictureDescriptor = 3;
constexpr int kSampleDescriptor = 4;
// Kept of ffmpeg's error stream: its last lines say why it stopped.
constexpr std::size_t kErrorsKept = 4096;

int move_up(int fd) {
    if (fd < 0) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstOwnDescriptor);
    close(fd);
    return moved;
}

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// The last non-empty line of ffmpeg's messages.
std::string last_line(const std::string& text) {
    std::size_t end = text.find_last_not_of("\r\n ");
    if (end == std::string::npos) return "";
    const std::size_t start = text.find_last_of("\r\n", end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A file beside the output, made here (so an unwritable folder shows before anything runs) and
// written over by ffmpeg; hidden, and named for this process.
std::string make_temporary(const std::string& output) {
    const fs::path out(output);
    const fs::path dir = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Built up in steps: GCC 12 sees a false overlap in "." + string.
        std::string name(1, '.');
        name += out.filename().string();
        name += ".part-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const std::string path = (dir / name).string();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            throw platform::Exit{
                1, "sunrise: cannot record to " + output + ": " + std::strerror(errno)};
    }
    throw platform::Exit{1, "sunrise: cannot record to " + output + ": no free temporary name"};
}

}  // namespace

bool video_form_of(const std::string& path, VideoForm& form) {
    const std::string ext = lower(fs::path(path).extension().string());
    if (ext == ".mp4") {
        form = VideoForm::kMp4;
        return true;
    }
    if (ext == ".mkv") {
        form = VideoForm::kLossless;
        return true;
    }
    return false;
}

std::vector<std::string> ffmpeg_arguments(const EncoderSettings& s, const std::string& temporary) {
    // Both inputs are described in full, so ffmpeg must not read ahead in one to probe it: the
    // other, written in step, would wait for it (a picture is larger than a pipe holds). Once
    // running, ffmpeg reads each input on a thread of its own.
    std::vector<std::string> a = {
        "ffmpeg", "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
        // The pictures, as the card shows them.
        "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pix_fmt", "bgr0",
        "-video_size", std::to_string(s.width) + "x" + std::to_string(s.height), "-framerate",
        std::to_string(s.rate_numerator) + "/" + std::to_string(s.rate_denominator),
        "-thread_queue_size", "64", "-i", "pipe:" + std::to_string(kPictureDescriptor),
        // The sound, as the music plays it.
        "-probesize", "32", "-analyzeduration", "0", "-f", "s16le", "-ar",
        std::to_string(platform::kMixRate), "-ac", "2", "-thread_queue_size", "64", "-i",
        "pipe:" + std::to_string(kSampleDescriptor), "-map", "0:v", "-map", "1:a"};
    if (s.form == VideoForm::kMp4) {
        a.insert(a.end(),
                 {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                  "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
    } else {
        a.insert(a.end(), {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "flac", "-f",
                           "matroska"});
    }
    // "file:" so that no part of the name (a colon in a folder's name) reads as a protocol.
    a.insert(a.end(), {"-y", "file:" + temporary});
    return a;
}

Encoder::Encoder(const EncoderSettings& settings) : settings_(settings) {
    std::error_code ec;
    if (fs::is_directory(settings_.output, ec))
        throw platform::Exit{1, "sunrise: cannot record to " + settings_.output + ": a folder"};
    temporary_ = make_temporary(settings_.output);

    int video[2], audio[2], errors[2];
    if (pipe2(video, O_CLOEXEC) != 0 || pipe2(audio, O_CLOEXEC) != 0 ||
        pipe2(errors, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        fs::remove(temporary_, ec);
        throw platform::Exit{1, "sunrise: cannot record: " + why};
    }
    for (int* fd : {&video[0], &video[1], &audio[0], &audio[1], &errors[0], &errors[1]})
        *fd = move_up(*fd);
    // Large pipes: fewer, larger writes of the pictures (the kernel may refuse; then it is 64 KB).
    fcntl(video[1], F_SETPIPE_SZ, 1 << 20);

    const std::vector<std::string> args = ffmpeg_arguments(settings_, temporary_);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_adddup2(&actions, video[0], kPictureDescriptor);
    posix_spawn_file_actions_adddup2(&actions, audio[0], kSampleDescriptor);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int fd : {video[0], audio[0], errors[1]}) close(fd);
    video_fd_ = video[1];
    audio_fd_ = audio[1];
    errors_fd_ = errors[0];
    if (spawned != 0) {
        pid_ = -1;
        close_fd(video_fd_);
        close_fd(audio_fd_);
        close_fd(errors_fd_);
        fs::remove(temporary_, ec);
        throw platform::Exit{
            1, spawned == ENOENT
                   ? "sunrise: cannot record: no ffmpeg program on the PATH (Debian package ffmpeg)"
                   : std::string("sunrise: cannot start ffmpeg: ") + std::strerror(spawned)};
    }
    error_reader_ = std::thread([this] {
        char buffer[1024];
        for (;;) {
            const ssize_t n = read(errors_fd_, buffer, sizeof buffer);
            if (n > 0) {
                errors_.append(buffer, std::size_t(n));
                if (errors_.size() > 2 * kErrorsKept)
                    errors_.erase(0, errors_.size() - kErrorsKept);
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
    });
}

Encoder::~Encoder() {
    if (pid_ > 0 || !temporary_.empty()) abandon();
}

void Encoder::write_picture(std::span<const std::uint8_t* const> lines) {
    const std::size_t bytes = std::size_t(settings_.width) * 4;
    pieces_.clear();
    for (const std::uint8_t* line : lines) pieces_.push_back({line, bytes});
    write_all(video_fd_, pieces_);
}

void Encoder::write_samples(std::span<const std::int16_t> samples) {
    // The samples in the order little-endian bytes give on this machine, as s16le asks.
    static_assert(std::endian::native == std::endian::little);
    write_all(audio_fd_, samples.data(), samples.size_bytes());
}

void Encoder::write_all(int& fd, std::span<const Piece> pieces) {
    if (fd < 0) return;
    // A write to a pipe ffmpeg has closed raises SIGPIPE for this thread: blocked here, it stays
    // pending and is taken back, and the write says EPIPE instead.
    sigset_t pipe_only, before;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
    // Gathered writes, as many pieces at a time as the system takes; a partial write goes on
    // from inside the piece it stopped in.
    std::size_t next = 0, offset = 0;
    iovec vectors[IOV_MAX];
    int error = 0;
    while (next < pieces.size()) {
        int count = 0;
        for (std::size_t i = next; i < pieces.size() && count < IOV_MAX; ++i, ++count) {
            const std::size_t skip = i == next ? offset : 0;
            vectors[count].iov_base =
                const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(pieces[i].data) + skip);
            vectors[count].iov_len = pieces[i].bytes - skip;
        }
        const ssize_t n = writev(fd, vectors, count);
        if (n > 0) {
            std::size_t written = std::size_t(n);
            while (next < pieces.size() && written >= pieces[next].bytes - offset) {
                written -= pieces[next].bytes - offset;
                offset = 0;
                ++next;
            }
            offset += written;
        } else if (n < 0 && errno == EINTR && quit_requested()) {
            // Ctrl-C while ffmpeg keeps this write waiting: the capture stops here.
            error = EINTR;
            break;
        } else if (n < 0 && errno != EINTR) {
            error = errno;
            break;
        }
    }
    if (error == EPIPE) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipe_only, nullptr, &zero) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error == 0) return;
    if (error == EINTR) {
        abandon();
        throw platform::Exit{
            1, "sunrise: capture interrupted; nothing written to " + settings_.output};
    }
    close_fd(fd);
    const std::string why = wait_for_end();
    fail(why.empty() ? std::string("ffmpeg stopped reading: ") + std::strerror(error) : why);
}

std::string Encoder::wait_for_end() {
    close_fd(video_fd_);
    close_fd(audio_fd_);
    if (pid_ <= 0) return "ffmpeg is not running";
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (error_reader_.joinable()) error_reader_.join();
    close_fd(errors_fd_);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    std::string why = "ffmpeg failed";
    if (WIFSIGNALED(status)) {
        why += std::string(" (ended by signal ") + std::to_string(WTERMSIG(status)) + ", " +
               strsignal(WTERMSIG(status)) + ")";
    } else if (WIFEXITED(status)) {
        why += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    const std::string said = last_line(errors_);
    if (!said.empty()) why += ": " + said;
    return why;
}

void Encoder::fail(const std::string& why) {
    std::error_code ec;
    fs::remove(temporary_, ec);
    temporary_.clear();
    throw platform::Exit{1, "sunrise: " + why + "; nothing written to " + settings_.output};
}

void Encoder::finish() {
    const std::string why = wait_for_end();
    if (!why.empty()) fail(why);
    if (std::rename(temporary_.c_str(), settings_.output.c_str()) != 0) {
        const std::string error = std::strerror(errno);
        fail("cannot name the capture " + settings_.output + ": " + error);
    }
    temporary_.clear();
}

void Encoder::abandon() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    wait_for_end();
    std::error_code ec;
    if (!temporary_.empty()) fs::remove(temporary_, ec);
    temporary_.clear();
}

}  // namespace host
