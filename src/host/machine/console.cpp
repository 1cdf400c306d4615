// Console output (code page 437, CR LF) translated for the terminal; the key mode.
#include "host/machine/console.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace host {

namespace {

// The upper half of code page 437, 0x80 to 0xFF.
constexpr std::array<std::string_view, 128> kUpperHalf = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// Guards the raw flag, the stream, the translator and write_error. put and flush_stream take no
// lock themselves, so their callers must hold it.
std::mutex console_mutex;
bool raw_console = false;
std::FILE* console_stream = nullptr;  // nullptr: stdout
ConsoleTranslator translator;
int write_error = 0;  // the first errno a write met

std::FILE* stream() {
    return console_stream != nullptr ? console_stream : stdout;
}

// An errno of 0 after a short write is recorded as EIO, because 0 in write_error means that
// nothing has failed. A later failure does not replace the first.
void put(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream()) != bytes.size() && write_error == 0)
        write_error = errno != 0 ? errno : EIO;
}

void flush_stream() {
    if (std::fflush(stream()) != 0 && write_error == 0) write_error = errno != 0 ? errno : EIO;
}

// Filled before the first change to the terminal and not overwritten after that, so entering key
// mode again cannot take the altered settings for the original ones.
struct termios saved_termios;
std::atomic<bool> termios_saved{false};
std::atomic<bool> termios_changed{false};

}  // namespace

std::string_view cp437_to_utf8(unsigned char byte) {
    // The returned view must outlive the call, so it points into this static table and not at the
    // parameter.
    static constexpr std::array<char, 128> kAscii = [] {
        std::array<char, 128> a{};
        for (int i = 0; i < 128; ++i) a[std::size_t(i)] = char(i);
        return a;
    }();
    if (byte < 0x80) return {&kAscii[byte], 1};
    return kUpperHalf[byte - 0x80];
}

std::string ConsoleTranslator::feed(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 16);
    for (unsigned char byte : bytes) {
        // A CR held from the last byte, perhaps from an earlier call, is settled here: "a\r" then
        // "\nb" gives "a" then "\nb". In "\r\r\n" the first CR is written alone and the second
        // joins the LF, giving "\r\n".
        if (pending_cr_) {
            pending_cr_ = false;
            if (byte == '\n') {
                out += '\n';
                continue;
            }
            out += '\r';
        }
        if (byte == '\r') {
            pending_cr_ = true;
            continue;
        }
        out += cp437_to_utf8(byte);
    }
    return out;
}

std::string ConsoleTranslator::finish() {
    if (!pending_cr_) return {};
    pending_cr_ = false;
    return "\r";
}

void set_raw_console(bool raw) {
    std::lock_guard lock(console_mutex);
    raw_console = raw;
}

void set_console_stream(std::FILE* s) {
    std::lock_guard lock(console_mutex);
    console_stream = s;
    write_error = 0;
}

void console_write(std::string_view bytes) {
    std::lock_guard lock(console_mutex);
    put(raw_console ? std::string(bytes) : translator.feed(bytes));
    // A buffered write may fail only when it is flushed, so flushing here records the error during
    // the call that caused it.
    flush_stream();
}

void console_flush() {
    std::lock_guard lock(console_mutex);
    if (!raw_console) put(translator.finish());
    flush_stream();
}

int console_write_error() {
    std::lock_guard lock(console_mutex);
    return write_error;
}

bool terminal_enter_key_mode() {
    if (!isatty(STDIN_FILENO)) return false;
    // A program in the background must not touch the terminal (it would be stopped).
    if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return false;
    struct termios t;
    if (tcgetattr(STDIN_FILENO, &t) != 0) return false;
    if (!termios_saved.load()) {
        saved_termios = t;
        termios_saved = true;
    }
    // ISIG is left as it is, so Ctrl-C still raises its signal. VMIN 1 with VTIME 0 makes a read
    // block until one byte is there.
    t.c_lflag &= tcflag_t(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) return false;
    // Set only once the change has succeeded, so terminal_restore does nothing when the mode was
    // never entered.
    termios_changed = true;
    return true;
}

bool terminal_was_in_key_mode() {
    // terminal_restore clears termios_changed but not this flag, so the answer stays true after
    // the terminal has been put back.
    return termios_saved.load();
}

void terminal_restore() {
    // tcsetattr is async-signal-safe; the flag keeps a second call from doing anything.
    if (termios_changed.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
}

}  // namespace host
