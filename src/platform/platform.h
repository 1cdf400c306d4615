// The one interface through which the demo reaches the machine: console, data files, keys, the
// timer, the PC's BIOS, memory and ports, and the music player. The host implements it twice,
// in real time and headless; the tests implement it with fakes.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Console: code page 437 bytes with CR LF line ends ("\xFE" is the small square).

class Console {
  public:
    virtual ~Console() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual void flush() = 0;

    // The demo's own console operations, all made of write.
    void print_text(std::string_view text) { write(text); }
    // Characters up to the first zero byte.
    void print_zstring(const char* text);
    // A count byte followed by that many characters; a count past the end prints what is there.
    void print_counted(std::span<const std::uint8_t> counted);
    // Unsigned, no leading zeros, "0" for zero.
    void print_decimal(std::uint16_t value);
    // Four upper-case hexadecimal digits and "h" (544 prints "0220h").
    void print_hex(std::uint16_t value);
    // 0-9 as its character.
    void print_digit(std::uint8_t digit);
    void print_newline() { write("\r\n"); }
};

// ---------------------------------------------------------------------------------------------
// Files: read whole, by name, never more than the caller's limit.

struct FileRead {
    enum class Status {
        kOk,
        kMissing,     // there is no such file
        kUnreadable,  // it is there but cannot be read; `reason` says why
        kTooLarge,    // larger than the limit the caller gave, and not read
    };
    Status status = Status::kOk;
    std::vector<std::uint8_t> bytes;
    std::string path;        // the file as found (empty when there is none)
    std::string reason;      // kUnreadable: e.g. "permission denied", "not a regular file (a fifo)"
    std::uint64_t size = 0;  // kTooLarge: the size found
};

class Files {
  public:
    virtual ~Files() = default;
    // The whole data file of that name, of at most max_bytes; kMissing also when the name is
    // not one plain file name.
    virtual FileRead read_data_file(std::string_view name, std::uint64_t max_bytes) = 0;
    // Said once, off the console, when the data folder itself does not exist.
    virtual void report_missing_data_folder() = 0;
    // A file the user named by its path (a module of their own).
    virtual FileRead read_user_file(const std::string& path, std::uint64_t max_bytes) = 0;
};

// ---------------------------------------------------------------------------------------------
// Keyboard: the BIOS type-ahead queue.

struct Key {
    std::uint8_t scan = 0;       // BIOS scan code: Esc 0x01, digits 0x02-0x0B, Up 0x48, Down 0x50
    std::uint8_t character = 0;  // the character code, 0 for keys without one
};

inline constexpr std::uint8_t kScanEsc = 0x01;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanDown = 0x50;
inline constexpr std::uint8_t kScanEnter = 0x1C;

class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // The waiting key without taking it.
    virtual std::optional<Key> peek_key() = 0;
    // Blocks for a key; {0, 0} only once the input has ended.
    virtual Key wait_key() = 0;
    // Empties the type-ahead buffer.
    virtual void flush_keys() = 0;
    // True once there is no more input to wait for.
    virtual bool input_ended() = 0;
    // While the show runs, a request to quit (closing the window, Ctrl-C) is an Esc.
    virtual void set_show_running(bool running) = 0;
};

// ---------------------------------------------------------------------------------------------
// Timer service: periodic callbacks.

using TimerCallback = void (*)();
inline constexpr int kMaxTimerCallbacks = 4;

class Timer {
  public:
    virtual ~Timer() = default;
    // Calls callback once per period (in counts of the 1,193,182 Hz timer clock), the first time
    // one period from now. False when four are registered, the period is 0 or it cannot start.
    virtual bool add_callback(TimerCallback callback, std::uint32_t period) = 0;
    // After it returns the callback is not running and will not be called again.
    virtual void remove_callback(TimerCallback callback) = 0;
};

// ---------------------------------------------------------------------------------------------
// The PC: real-mode interrupt calls, conventional memory, physical mapping and I/O ports.

// Registers of a real-mode interrupt call; real mode sees the low 16 bits of each.
struct RealModeRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
    std::uint16_t ds = 0, es = 0;
    std::uint16_t flags = 0;

    std::uint16_t ax() const { return std::uint16_t(eax); }
    std::uint8_t ah() const { return std::uint8_t(eax >> 8); }
    std::uint8_t al() const { return std::uint8_t(eax); }
    std::uint16_t bx() const { return std::uint16_t(ebx); }
    std::uint8_t bh() const { return std::uint8_t(ebx >> 8); }
    std::uint8_t bl() const { return std::uint8_t(ebx); }
    std::uint16_t cx() const { return std::uint16_t(ecx); }
    std::uint16_t dx() const { return std::uint16_t(edx); }
    std::uint16_t di() const { return std::uint16_t(edi); }
    void set_ax(std::uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
    void set_dx(std::uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
};

// A buffer in conventional memory: the segment the real-mode BIOS is given, and the same bytes
// as the program sees them.
struct ConventionalBlock {
    std::uint16_t segment = 0;
    std::uint8_t* address = nullptr;
};

// A memory region whose accesses must stay below `limit` bytes from `base`.
struct Region {
    std::uint8_t* base = nullptr;
    std::uint32_t limit = 0;
};

class Machine {
  public:
    virtual ~Machine() = default;
    // The size of the real-mode address space from 0 (1 MB plus the high memory area).
    static constexpr std::uint32_t kLowMemoryBytes = 0x110000;
    virtual std::uint8_t* conventional_base() = 0;
    // The program's address of far pointer segment:offset.
    std::uint8_t* far_pointer(std::uint16_t segment, std::uint16_t offset) {
        return conventional_base() + std::uint32_t(segment) * 16 + offset;
    }
    // A paragraph-aligned block below 0xA0000; {0, nullptr} when conventional memory is used up.
    virtual ConventionalBlock alloc_conventional(std::uint32_t bytes) = 0;
    // int `number` with `regs`.
    virtual void real_mode_interrupt(std::uint8_t number, RealModeRegisters& regs) = 0;
    // Physical memory as program addresses; nullptr when the range is not memory of this PC.
    virtual std::uint8_t* map_physical(std::uint32_t physical, std::uint32_t length) = 0;
    virtual void unmap_physical(std::uint8_t* address) = 0;
    // A region of `length` bytes at physical `base` (nullptr base when it cannot be made).
    virtual Region make_region(std::uint32_t base, std::uint32_t length) = 0;
    virtual std::uint8_t port_in(std::uint16_t port) = 0;
    virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;
};

// ---------------------------------------------------------------------------------------------
// The module player.

// Where the song is: its order position and the row in that position's pattern.
struct SongPosition {
    int order = 0;
    int row = 0;
};

// Where a row of a recorded song starts (timer counts from the music's start) and which it is.
struct SongRow {
    std::uint64_t at = 0;
    int order = 0;
    int row = 0;
};

class MusicPlayer {
  public:
    virtual ~MusicPlayer() = default;
    // The player's name and version, e.g. "libxmp 4.5.0".
    virtual std::string version() = 0;
    struct Output {
        std::string device;   // the sound device's name, "No sound" without one
        std::string failure;  // non-empty: what the output cannot do, for the console
    };
    // Chooses where the music goes.
    virtual Output open() = 0;
    // The module's bytes; false (with a reason) for a module the player refuses.
    virtual bool load(std::span<const std::uint8_t> module, std::string* why) = 0;
    // Sync commands met in one pass through the loaded module's order list.
    virtual std::uint32_t sync_commands() = 0;
    // How much of what the loaded module declares its file holds (a file cut short still plays,
    // silent where parts are missing).
    struct Contents {
        std::uint32_t instruments_declared = 0;
        std::uint32_t instruments_whole = 0;
        std::uint32_t samples_declared = 0;  // as far as the instruments held say
        std::uint32_t samples_whole = 0;
    };
    virtual Contents contents() = 0;
    // Plays from the beginning; `sync_count` rises by one at every row carrying a sync command.
    virtual bool start(std::atomic<std::uint32_t>& sync_count) = 0;
    virtual void stop() = 0;
    // After stop: non-empty when the output failed at something, for the console (e.g. a file
    // the soundtrack could not be written to).
    virtual std::string output_failure() = 0;
    // The song's position as last heard.
    virtual SongPosition position() = 0;
};

// ---------------------------------------------------------------------------------------------

struct Platform {
    Console& console;
    Files& files;
    Keyboard& keyboard;
    Timer& timer;
    Machine& machine;
    MusicPlayer& music;
};

// How the program ends early: carried up to main, which returns `code` (after writing `message`,
// when there is one, on the error stream).
struct Exit {
    int code = 1;
    std::string message;
};

// Prints the text (a console line), then ends the program with exit code 1; a non-empty
// error_message goes to the error stream after the console is given back.
[[noreturn]] void fatal_exit(Console& console, std::string_view text,
                             std::string error_message = {});

}  // namespace platform
