// The BIOS type-ahead queue, fed by the terminal, stdin, the window and quit requests.
#include "host/native/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <vector>

#include "host/machine/console.h"
#include "host/machine/pause.h"

namespace host {

namespace {

enum class Source { kNone, kTerminal, kStream };

// A lone Esc and the start of an escape sequence look alike; this long a pause tells them apart.
constexpr int kEscapeWaitMs = 25;

// What one poll reads at most. Bytes that are no keys (a file of zeros, endless parameter bytes)
// then cost one poll a bounded time, and the tick limit and a quit request are seen at the next
// frame whatever stdin holds; what is left stays in the input for the next poll.
constexpr std::size_t kPollBytes = 1024;

// Terminals send a key as a sequence of a few bytes; one this long that has not ended is no key.
// Its bytes are skipped, so a stream of parameter bytes never piles up waiting for an end.
constexpr std::size_t kLongestSequence = 32;

constexpr Key kEscKey{kScanEsc, 0x1B};

// A stream that gives this many bytes without one key while a question waits is no keyboard
// (a file of zeros, a device): it counts as ended, so the question takes its automatic answer
// instead of spinning on it for ever.
constexpr std::uint64_t kBytesWithoutAKey = 1 << 20;

// Scan codes of the letters a-z on a US keyboard.
constexpr std::uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The wake pipe lets push_key and request_quit (from a signal handler) end a blocked wait_key.
struct WakePipe {
    int read_fd = -1;
    int write_fd = -1;
    WakePipe() {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            read_fd = fds[0];
            write_fd = fds[1];
        }
    }
    void wake() const {
        if (write_fd >= 0) {
            const char c = 1;
            [[maybe_unused]] const ssize_t n = write(write_fd, &c, 1);
        }
    }
    void drain() const {
        char buffer[64];
        while (read_fd >= 0 && read(read_fd, buffer, sizeof buffer) > 0) {
        }
    }
};

WakePipe wake_pipe;
std::mutex queue_mutex;
std::deque<Key> queue;
std::atomic<bool> quit{false};
std::atomic<bool> quit_is_esc{false};
std::atomic<bool> ended{false};
Source source = Source::kNone;
int input_fd = STDIN_FILENO;

// Bytes read from the input but not yet decoded: the start of a sequence whose rest has not
// come, or a script's bytes after its next key (only the consumer's thread touches these).
std::vector<std::uint8_t> pending;
// Every byte read from the input so far.
std::uint64_t bytes_read = 0;

bool input_open() {
    return source != Source::kNone && !ended.load();
}

// Reads at most max_bytes of what the input has, waiting at most timeout_ms; the count read.
std::size_t read_input(int timeout_ms, std::size_t max_bytes) {
    pollfd p{input_fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return 0;
    std::uint8_t buffer[256];
    const ssize_t n = read(input_fd, buffer, std::min(max_bytes, sizeof buffer));
    if (n > 0) {
        bytes_read += std::uint64_t(n);
        pending.insert(pending.end(), buffer, buffer + n);
        return std::size_t(n);
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended = true;
    return 0;
}

// Moves decoded keys from the pending bytes into the queue; at most one key when one_key.
void decode_pending(bool more_may_come, bool one_key) {
    std::size_t used_total = 0;
    for (;;) {
        Key key;
        const std::span<const std::uint8_t> rest(pending.data() + used_total,
                                                 pending.size() - used_total);
        if (rest.empty()) break;
        const std::size_t used = decode_key(rest, more_may_come, key);
        if (used == 0) break;
        used_total += used;
        // While the show runs P and the controls are the host's keys, never the show's.
        if (quit_acts_as_esc()) {
            if (is_pause_character(key.character)) {
                toggle_pause();
                continue;
            }
            if (const std::optional<Control> control = control_of(key)) {
                push_control(*control);
                continue;
            }
        }
        if (key.scan != 0 || key.character != 0) {
            std::lock_guard lock(queue_mutex);
            queue.push_back(key);
            if (one_key) break;
        }
    }
    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(used_total));
}

bool queue_empty() {
    std::lock_guard lock(queue_mutex);
    return queue.empty();
}

// Takes what the input offers now, kPollBytes at most. The terminal's type-ahead is read as it
// stands and decoded whole (a flush then drops those keys, as the BIOS buffer would); a key
// typed after this moment stays in the terminal for the next poll. stdin's bytes are a script
// and are taken one key at a time, so a flush never throws away keys nobody has typed yet.
void pump_input() {
    if (source == Source::kNone) return;
    const bool script = source == Source::kStream;
    const std::size_t chunk = script ? 1 : 256;
    std::size_t budget = kPollBytes;
    bool waited = false;
    for (;;) {
        if (script && !queue_empty()) return;
        if (ended.load()) {
            // Nothing more comes: what is left is decoded as it stands.
            decode_pending(false, script);
            return;
        }
        if (budget == 0 || quit.load()) return;
        std::size_t n = read_input(0, std::min(chunk, budget));
        if (n == 0 && !pending.empty() && !waited && !ended.load()) {
            // An incomplete sequence: wait a moment, once a poll, for the rest; if nothing
            // comes it was a lone Esc.
            waited = true;
            n = read_input(kEscapeWaitMs, std::min(chunk, budget));
            if (n == 0 && !ended.load()) {
                decode_pending(false, script);
                continue;
            }
        }
        if (n == 0) {
            if (ended.load()) continue;
            return;
        }
        budget -= n;
        decode_pending(true, script);
    }
}

std::optional<Key> front_key(bool take) {
    std::lock_guard lock(queue_mutex);
    if (queue.empty()) return std::nullopt;
    const Key key = queue.front();
    if (take) queue.pop_front();
    return key;
}

}  // namespace

std::size_t decode_key(std::span<const std::uint8_t> bytes, bool more_may_come, Key& key) {
    key = Key{};
    if (bytes.empty()) return 0;
    const std::uint8_t c = bytes[0];
    if (c == 0x1B) {
        if (bytes.size() == 1) {
            if (more_may_come) return 0;
            key = kEscKey;
            return 1;
        }
        if (bytes[1] != '[' && bytes[1] != 'O') {
            key = kEscKey;
            return 1;
        }
        // CSI or SS3: parameter bytes, then one final byte in 0x40-0x7E.
        std::size_t end = 2;
        while (end < bytes.size() && end < kLongestSequence &&
               !(bytes[end] >= 0x40 && bytes[end] <= 0x7E))
            ++end;
        if (end == kLongestSequence) return end;
        if (end == bytes.size()) {
            if (more_may_come) return 0;
            key = kEscKey;
            return 1;
        }
        const std::uint8_t final_byte = bytes[end];
        int parameter = 0;
        for (std::size_t i = 2; i < end && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
            parameter = std::min(parameter * 10 + (bytes[i] - '0'), 1000);
        }
        switch (final_byte) {
            case 'A':
                key = {kScanUp, 0};
                break;
            case 'B':
                key = {kScanDown, 0};
                break;
            case 'C':
                key = {0x4D, 0};
                break;
            case 'D':
                key = {0x4B, 0};
                break;
            case 'H':
                key = {0x47, 0};
                break;
            case 'F':
                key = {0x4F, 0};
                break;
            case '~':
                switch (parameter) {
                    case 1:
                        key = {0x47, 0};
                        break;
                    case 2:
                        key = {0x52, 0};
                        break;
                    case 3:
                        key = {0x53, 0};
                        break;
                    case 4:
                        key = {0x4F, 0};
                        break;
                    case 5:
                        key = {0x49, 0};
                        break;
                    case 6:
                        key = {0x51, 0};
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
        return end + 1;
    }
    if (c == '\r' || c == '\n') {
        key = {kScanEnter, 0x0D};
    } else if (c >= '1' && c <= '9') {
        key = {std::uint8_t(0x02 + (c - '1')), c};
    } else if (c == '0') {
        key = {0x0B, c};
    } else if (c >= 'a' && c <= 'z') {
        key = {kLetterScan[c - 'a'], c};
    } else if (c >= 'A' && c <= 'Z') {
        key = {kLetterScan[c - 'A'], c};
    } else if (c == ' ') {
        key = {0x39, c};
    } else if (c == '\t') {
        key = {0x0F, c};
    } else if (c == 0x7F || c == 0x08) {
        key = {0x0E, 0x08};
    } else if (c >= 0x20) {
        key = {0, c};
    }
    return 1;
}

void keyboard_init() {
    input_fd = STDIN_FILENO;
    ended = false;
    if (isatty(STDIN_FILENO)) {
        source = terminal_enter_key_mode() ? Source::kTerminal : Source::kNone;
    } else {
        source = fcntl(STDIN_FILENO, F_GETFD) != -1 ? Source::kStream : Source::kNone;
    }
}

void keyboard_use_input(int fd, bool terminal) {
    input_fd = fd;
    source = fd < 0 ? Source::kNone : terminal ? Source::kTerminal : Source::kStream;
    ended = false;
    pending.clear();
}

void keyboard_reset() {
    {
        std::lock_guard lock(queue_mutex);
        queue.clear();
    }
    keyboard_use_input(-1, false);
    quit = false;
    quit_is_esc = false;
    wake_pipe.drain();
}

void push_key(Key key) {
    {
        std::lock_guard lock(queue_mutex);
        queue.push_back(key);
    }
    wake_pipe.wake();
}

void request_quit() {
    quit = true;
    wake_pipe.wake();
}

bool quit_requested() {
    return quit.load();
}
void set_quit_acts_as_esc(bool acts_as_esc) {
    quit_is_esc = acts_as_esc;
}
bool quit_acts_as_esc() {
    return quit_is_esc.load();
}

std::optional<Key> peek_key() {
    if (quit.load()) return kEscKey;
    pump_input();
    // A signal may have come while the input was read.
    if (quit.load()) return kEscKey;
    return front_key(false);
}

Key wait_key() {
    const std::uint64_t read_before = bytes_read;
    for (;;) {
        if (quit.load()) return kEscKey;
        pump_input();
        if (auto key = front_key(true)) return *key;
        if (source == Source::kStream && bytes_read - read_before > kBytesWithoutAKey) ended = true;
        if (input_ended()) return Key{};
        // The start of a sequence still waits for its rest, or for the pause that makes it Esc.
        pollfd p[2] = {{wake_pipe.read_fd, POLLIN, 0}, {input_fd, POLLIN, 0}};
        poll(p, 2, pending.empty() ? -1 : kEscapeWaitMs);
        wake_pipe.drain();
    }
}

void flush_keys() {
    // The keys the last poll took from the terminal, not the terminal's own input: a key that
    // arrived since then was not in the buffer when it was looked at, and the next poll sees
    // it. What is still pending is the start of a sequence, not yet a key.
    std::lock_guard lock(queue_mutex);
    queue.clear();
}

bool input_ended() {
    return !input_open() && pending.empty();
}

}  // namespace host
