// The child process through the system's calls: posix_spawnp, two pipes moved above the standard
// descriptors, gathered writes that never block, waitpid without waiting.
#include "host/native/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "host/native/debris.h"

extern char** environ;

namespace host {

namespace {

// Descriptors below this are the standard ones and the one the child reads its input from, so
// ours are moved above it: a dup2 onto the same number would keep its close-on-exec flag.
constexpr int kFirstOwnDescriptor = 10;
// Kept of the child's error stream: its last lines say why it stopped.
constexpr std::size_t kMessagesKept = 4096;
// How long a look for room or for messages waits at the most.
constexpr int kLookMs = 100;

int move_up(int fd) {
    if (fd < 0) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstOwnDescriptor);
    ::close(fd);
    return moved;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string signal_words(int sig) {
    return std::to_string(sig) + ", " + strsignal(sig);
}

}  // namespace

ChildProcess::~ChildProcess() {
    kill();
    close();
}

ChildProcess::Start ChildProcess::start(const std::vector<std::string>& arguments, int input,
                                        std::string* why) {
    int stream[2], errors[2];
    if (pipe2(stream, O_CLOEXEC) != 0) {
        *why = std::strerror(errno);
        return Start::kNoPipe;
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        *why = std::strerror(errno);
        ::close(stream[0]);
        ::close(stream[1]);
        return Start::kNoPipe;
    }
    for (int* fd : {&stream[0], &stream[1], &errors[0], &errors[1]}) *fd = move_up(*fd);
    // A large pipe: fewer, larger writes (the kernel may refuse; then it is 64 KB).
    fcntl(stream[1], F_SETPIPE_SZ, 1 << 20);

    std::vector<char*> argv;
    for (const std::string& arg : arguments) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_adddup2(&actions, stream[0], input);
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
    pid_t pid = -1;
    {
        // Its own group, whatever the child starts: killed as one if this program is ended by a
        // signal, from the moment it exists.
        const SignalsHeld held;
        spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        if (spawned == 0) remember_process_group(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int fd : {stream[0], errors[1]}) ::close(fd);
    if (spawned != 0) {
        ::close(stream[1]);
        ::close(errors[0]);
        *why = std::strerror(spawned);
        return spawned == ENOENT ? Start::kNotOnPath : Start::kNotStarted;
    }
    pid_ = pid;
    ended_ = false;
    input_fd_ = stream[1];
    messages_fd_ = errors[0];
    // Never blocked on a write or a read: while the child takes nothing, this program watches it.
    fcntl(input_fd_, F_SETFL, fcntl(input_fd_, F_GETFL) | O_NONBLOCK);
    fcntl(messages_fd_, F_SETFL, fcntl(messages_fd_, F_GETFL) | O_NONBLOCK);
    return Start::kRunning;
}

bool ChildProcess::write_all(std::span<const Piece> pieces, const std::function<void()>& waiting) {
    if (input_fd_ < 0) return true;
    // A write to a pipe the child has closed raises SIGPIPE for this thread: blocked here, it
    // stays pending and is taken back, and the write says EPIPE instead.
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
            const ssize_t n = writev(input_fd_, vectors, count);
            if (n > 0) {
                stalled_ = {};
                std::size_t written = std::size_t(n);
                while (next < pieces.size() && written >= pieces[next].bytes - offset) {
                    written -= pieces[next].bytes - offset;
                    offset = 0;
                    ++next;
                }
                offset += written;
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                using Steady = std::chrono::steady_clock;
                pollfd fds[2] = {{input_fd_, POLLOUT, 0}, {messages_fd_, POLLIN, 0}};
                const auto looked = Steady::now();
                poll(fds, messages_fd_ >= 0 ? 2 : 1, kLookMs);
                read_messages();
                if (fds[0].revents == 0)
                    stalled_ += std::min<Steady::duration>(Steady::now() - looked,
                                                           std::chrono::milliseconds(kLookMs));
                waiting();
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
    return error == 0;
}

void ChildProcess::close_input() {
    close_fd(input_fd_);
}

ChildProcess::State ChildProcess::look() {
    if (pid_ <= 0) return State::kNone;
    if (ended_) return State::kEnded;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (r != pid_) return State::kRunning;
    status_ = status;
    if (WIFSTOPPED(status)) return State::kStopped;
    ended_ = true;
    forget_process_group(pid_);
    return State::kEnded;
}

void ChildProcess::wait_for_messages() {
    pollfd fd{messages_fd_, POLLIN, 0};
    poll(&fd, messages_fd_ >= 0 ? 1 : 0, kLookMs);
    read_messages();
}

void ChildProcess::read_messages() {
    if (messages_fd_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(messages_fd_, buffer, sizeof buffer);
        if (n > 0) {
            messages_.append(buffer, std::size_t(n));
            if (messages_.size() > 2 * kMessagesKept)
                messages_.erase(0, messages_.size() - kMessagesKept);
        } else if (n == 0 || (errno != EINTR)) {
            // The end of its messages, or none for now.
            if (n == 0) close_fd(messages_fd_);
            return;
        }
    }
}

std::string ChildProcess::how_stopped() const {
    return "stopped by signal " + signal_words(WSTOPSIG(status_));
}

bool ChildProcess::ended_well() const {
    return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

std::string ChildProcess::how_ended() const {
    if (WIFSIGNALED(status_)) return "ended by signal " + signal_words(WTERMSIG(status_));
    if (WIFEXITED(status_)) return "exit status " + std::to_string(WEXITSTATUS(status_));
    return "";
}

void ChildProcess::kill() {
    if (pid_ > 0 && !ended_) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        status_ = status;
    }
    if (pid_ > 0) forget_process_group(pid_);
}

void ChildProcess::close() {
    close_fd(input_fd_);
    close_fd(messages_fd_);
}

}  // namespace host
