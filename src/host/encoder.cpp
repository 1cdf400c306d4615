// The encoder process: ffmpeg started with posix_spawnp and an argument vector, the one pipe it
// reads, its error lines, and a watch on it while every write waits.
#include "host/encoder.h"

#include <fcntl.h>
#include <poll.h>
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
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/escape.h"
#include "host/debris.h"
#include "host/keyboard.h"
#include "platform/platform.h"
#include "platform/timing.h"

extern char** environ;

namespace host {

namespace {

namespace fs = std::filesystem;

// Descriptors below this are the standard ones and the one the child reads its input from, so
// ours are moved above it: a dup2 onto the same number would keep its close-on-exec flag.
constexpr int kFirstOwnDescriptor = 10;
constexpr int kStreamDescriptor = 3;
// Kept of ffmpeg's error stream: its last lines say why it stopped.
constexpr std::size_t kMessagesKept = 4096;
// How often a waiting write looks at ffmpeg and the keys.
constexpr int kLookMs = 100;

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

// The last non-empty line of ffmpeg's messages, its control bytes shown, never sent.
std::string last_line(const std::string& text) {
    const std::size_t end = text.find_last_not_of("\r\n ");
    if (end == std::string::npos) return "";
    std::size_t start = text.find_last_of("\r\n", end);
    start = start == std::string::npos ? 0 : start + 1;
    return base::escaped(std::string_view(text).substr(start, end - start + 1));
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string signal_words(int sig) {
    return std::to_string(sig) + ", " + strsignal(sig);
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
    // The stream describes both inputs in its header: ffmpeg needs to look no further to start.
    std::vector<std::string> a = {"ffmpeg",
                                  "-hide_banner",
                                  "-nostdin",
                                  "-nostats",
                                  "-loglevel",
                                  "error",
                                  "-probesize",
                                  "32",
                                  "-analyzeduration",
                                  "0",
                                  "-f",
                                  "nut",
                                  "-i",
                                  "pipe:" + std::to_string(kStreamDescriptor),
                                  "-map",
                                  "0:v",
                                  "-map",
                                  "0:a"};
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

Encoder::Encoder(const EncoderSettings& settings, const InputFiles& inputs, Outputs& outputs)
    : settings_(settings) {
    // The file is made here, so an unwritable folder shows before anything runs; ffmpeg writes
    // over it.
    if (const std::string why = file_.open(settings_.output, inputs, &outputs); !why.empty())
        throw platform::Exit{
            1, "sunrise: cannot record to " + base::escaped(settings_.output) + ": " + why};

    int stream[2], errors[2];
    if (pipe2(stream, O_CLOEXEC) != 0) {
        throw platform::Exit{1, std::string("sunrise: cannot record: ") + std::strerror(errno)};
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        close(stream[0]);
        close(stream[1]);
        throw platform::Exit{1, "sunrise: cannot record: " + why};
    }
    for (int* fd : {&stream[0], &stream[1], &errors[0], &errors[1]}) *fd = move_up(*fd);
    // A large pipe: fewer, larger writes of the pictures (the kernel may refuse; then it is
    // 64 KB).
    fcntl(stream[1], F_SETPIPE_SZ, 1 << 20);

    const std::vector<std::string> args = ffmpeg_arguments(settings_, file_.temporary());
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_adddup2(&actions, stream[0], kStreamDescriptor);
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
    int spawned = 0;
    {
        // Its own group, whatever ffmpeg starts: killed as one if this program is ended by a
        // signal, from the moment it exists.
        const SignalsHeld held;
        spawned = posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
        if (spawned == 0) remember_process_group(pid_);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int fd : {stream[0], errors[1]}) close(fd);
    stream_fd_ = stream[1];
    errors_fd_ = errors[0];
    if (spawned != 0) {
        pid_ = -1;
        close_fd(stream_fd_);
        close_fd(errors_fd_);
        file_.discard();
        throw platform::Exit{
            1, spawned == ENOENT
                   ? "sunrise: cannot record: no ffmpeg program on the PATH (Debian package ffmpeg)"
                   : std::string("sunrise: cannot start ffmpeg: ") + std::strerror(spawned)};
    }
    // Never blocked on a write or a read: while ffmpeg takes nothing, this program watches it.
    fcntl(stream_fd_, F_SETFL, fcntl(stream_fd_, F_GETFL) | O_NONBLOCK);
    fcntl(errors_fd_, F_SETFL, fcntl(errors_fd_, F_GETFL) | O_NONBLOCK);

    const formats::nut::VideoStream video{std::uint32_t(settings_.width),
                                          std::uint32_t(settings_.height), settings_.rate_numerator,
                                          settings_.rate_denominator};
    const formats::nut::AudioStream audio{platform::kMixRate, 2};
    const std::vector<std::uint8_t> header = formats::nut::file_header(video, audio);
    const Piece piece{header.data(), header.size()};
    write_all(std::span<const Piece>(&piece, 1));
}

Encoder::~Encoder() {
    abandon();
}

void Encoder::write_picture(std::span<const std::uint8_t* const> lines) {
    const std::size_t bytes = std::size_t(settings_.width) * 4;
    const formats::nut::FrameHeader header =
        frames_.header(formats::nut::kVideo, pictures_++, bytes * lines.size());
    pieces_.clear();
    pieces_.push_back({header.bytes.data(), header.size});
    for (const std::uint8_t* line : lines) pieces_.push_back({line, bytes});
    write_all(pieces_);
}

void Encoder::write_samples(std::span<const std::int16_t> samples) {
    if (samples.empty()) return;
    // The samples in the order little-endian bytes give on this machine, as the stream's
    // 16-bit little-endian sound asks.
    static_assert(std::endian::native == std::endian::little);
    const formats::nut::FrameHeader header =
        frames_.header(formats::nut::kAudio, sample_frames_, samples.size_bytes());
    sample_frames_ += samples.size() / 2;
    const Piece pieces[] = {{header.bytes.data(), header.size},
                            {samples.data(), samples.size_bytes()}};
    write_all(pieces);
}

void Encoder::write_all(std::span<const Piece> pieces) {
    if (stream_fd_ < 0) return;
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
    try {
        while (next < pieces.size()) {
            int count = 0;
            for (std::size_t i = next; i < pieces.size() && count < IOV_MAX; ++i, ++count) {
                const std::size_t skip = i == next ? offset : 0;
                vectors[count].iov_base = const_cast<std::uint8_t*>(
                    static_cast<const std::uint8_t*>(pieces[i].data) + skip);
                vectors[count].iov_len = pieces[i].bytes - skip;
            }
            const ssize_t n = writev(stream_fd_, vectors, count);
            if (n > 0) {
                waited_ = {};
                std::size_t written = std::size_t(n);
                while (next < pieces.size() && written >= pieces[next].bytes - offset) {
                    written -= pieces[next].bytes - offset;
                    offset = 0;
                    ++next;
                }
                offset += written;
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                wait_for_room();
            } else {
                error = n < 0 ? errno : EIO;
                break;
            }
        }
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
    if (error == EPIPE) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipe_only, nullptr, &zero) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error == 0) return;
    // ffmpeg has closed its input: it has ended, or is about to.
    const std::string why = wait_for_end();
    fail(why.empty() ? "ffmpeg ended before its input did" : why);
}

void Encoder::read_messages() {
    if (errors_fd_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errors_fd_, buffer, sizeof buffer);
        if (n > 0) {
            messages_.append(buffer, std::size_t(n));
            if (messages_.size() > 2 * kMessagesKept)
                messages_.erase(0, messages_.size() - kMessagesKept);
        } else if (n == 0 || (errno != EINTR)) {
            // The end of its messages, or none for now.
            if (n == 0) close_fd(errors_fd_);
            return;
        }
    }
}

void Encoder::look_at_child() {
    if (ended_ || pid_ <= 0) return;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (r != pid_) return;
    if (WIFSTOPPED(status)) {
        // A stopped encoder may never go on: the capture ends rather than wait for it.
        kill_child();
        read_messages();
        fail("ffmpeg failed (stopped by signal " + signal_words(WSTOPSIG(status)) + ")");
    }
    ended_ = true;
    status_ = status;
    forget_process_group(pid_);
}

void Encoder::wait_for_room() {
    using Steady = std::chrono::steady_clock;
    pollfd fds[2] = {{stream_fd_, POLLOUT, 0}, {errors_fd_, POLLIN, 0}};
    const auto before = Steady::now();
    poll(fds, errors_fd_ >= 0 ? 2 : 1, kLookMs);
    read_messages();
    if (quit_requested()) interrupted();
    look_at_child();
    if (ended_) {
        // Whatever it said before it ended is read; its input is closed by wait_for_end.
        fail(wait_for_end());
    }
    if (fds[0].revents != 0) return;
    // No room yet. Each look counts at most its own length, so that time this program spent
    // suspended (Ctrl-Z) is not taken for ffmpeg's.
    waited_ +=
        std::min<Steady::duration>(Steady::now() - before, std::chrono::milliseconds(kLookMs));
    if (waited_ >= kEncoderStallLimit) {
        kill_child();
        fail("ffmpeg failed (it took no input for " + std::to_string(kEncoderStallLimit.count()) +
             " seconds)");
    }
}

std::string Encoder::wait_for_end() {
    close_fd(stream_fd_);
    // The input is closed: ffmpeg finishes the file and ends. It is watched while it does (a
    // stopped one ends the capture; Ctrl-C does too), for as long as it takes.
    while (!ended_ && pid_ > 0) {
        pollfd fd{errors_fd_, POLLIN, 0};
        poll(&fd, errors_fd_ >= 0 ? 1 : 0, kLookMs);
        read_messages();
        if (quit_requested()) interrupted();
        look_at_child();
    }
    read_messages();
    close_fd(errors_fd_);
    if (pid_ <= 0 && !ended_) return "ffmpeg is not running";
    return reason(status_);
}

std::string Encoder::reason(int status) const {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    std::string why = "ffmpeg failed";
    if (WIFSIGNALED(status)) {
        why += " (ended by signal " + signal_words(WTERMSIG(status)) + ")";
    } else if (WIFEXITED(status)) {
        why += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    const std::string said = last_line(messages_);
    if (!said.empty()) why += ": " + said;
    return why;
}

void Encoder::kill_child() {
    if (pid_ > 0 && !ended_) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        status_ = status;
    }
    if (pid_ > 0) forget_process_group(pid_);
}

void Encoder::fail(const std::string& why) {
    abandon();
    throw platform::Exit{
        1, "sunrise: " + why + "; nothing written to " + base::escaped(settings_.output)};
}

void Encoder::interrupted() {
    abandon();
    throw platform::Exit{
        1, "sunrise: capture interrupted; nothing written to " + base::escaped(settings_.output)};
}

void Encoder::finish() {
    const std::string why = wait_for_end();
    if (!why.empty()) fail(why);
    pid_ = -1;
}

void Encoder::abandon() {
    kill_child();
    pid_ = -1;
    close_fd(stream_fd_);
    close_fd(errors_fd_);
    file_.discard();
}

}  // namespace host
