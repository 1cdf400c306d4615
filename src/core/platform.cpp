// Memory blocks, whole-file loading, console output and the program's ends, on the host.
#include "core/platform.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/data_folder.h"

namespace core {

namespace {

// Guards both block_table and kept_files.
std::mutex block_mutex;
// The platform's table of live blocks. Blocks are meant to live until the process ends, so the
// table is also what keeps them reachable (leak checkers see them as held, not lost).
std::array<std::uint8_t*, kMaxBlocks> block_table{};

// Files loaded with load_file stay for the life of the process.
std::deque<std::vector<std::uint8_t>> kept_files;

std::vector<std::uint8_t> read_or_exit(std::string_view name) {
    auto bytes = host::read_data_file(name);
    if (!bytes) {
        // Comes before the line is printed, because fatal_exit ends the process.
        host::report_missing_data_folder();
        std::string line = "    \xFE File Not Found : ";
        for (char c : name) line += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        line += "\r\n";
        fatal_exit(line);
    }
    // *bytes is an lvalue, so without the move the whole file would be copied.
    return std::move(*bytes);
}

}  // namespace

void fatal_exit(std::string_view text) {
    host::terminal_restore();
    print_text(text);
    exit_program(1);
}

void exit_program(int code) {
    // The console is flushed before std::exit, which runs static destructors but not those of the
    // callers' local objects.
    host::console_flush();
    std::fflush(stderr);
    std::exit(code);
}

std::span<const std::uint8_t> load_file(std::string_view name) {
    // Read before the lock is taken, so neither a slow read nor the exit on a missing file happens
    // while block_mutex is held.
    std::vector<std::uint8_t> bytes = read_or_exit(name);
    std::lock_guard lock(block_mutex);
    kept_files.push_back(std::move(bytes));
    // The span stays valid for the life of the process: push_back on a deque leaves earlier
    // elements in place, and nothing is removed from kept_files.
    return kept_files.back();
}

Block load_file_temp(std::string_view name) {
    const std::vector<std::uint8_t> bytes = read_or_exit(name);
    Block block = alloc_block(bytes.size());
    if (block.data == nullptr) fatal_exit("    \xFE Allocate memory ERROR!!!\r\n");
    if (!bytes.empty()) std::memcpy(block.data, bytes.data(), bytes.size());
    return block;
}

Block alloc_block(std::size_t size) {
    // Held from the search until the slot is filled, or two threads could pick the same free slot.
    std::lock_guard lock(block_mutex);
    const auto slot = std::find(block_table.begin(), block_table.end(), nullptr);
    // A full table gives the same empty Block as a failed allocation, so callers need a single
    // null check.
    if (slot == block_table.end()) return Block{};
    // Rounds up to whole pages, since aligned_alloc expects a multiple of the alignment: one byte
    // takes one page, a page and one byte take two.
    const std::size_t rounded = (size + kPageSize - 1) / kPageSize * kPageSize;
    // A block of 0 bytes is still a distinct block of one page.
    void* data = std::aligned_alloc(kPageSize, rounded == 0 ? kPageSize : rounded);
    if (data == nullptr) return Block{};
    *slot = static_cast<std::uint8_t*>(data);
    // Carries the size asked for, not the rounded one, so a loaded file keeps its exact length.
    return Block{*slot, size};
}

void free_block(Block& block) {
    if (block.data == nullptr) return;
    {
        // The slot is emptied before the memory is freed. In the other order, a concurrent
        // alloc_block could be handed the same address and enter it a second time.
        std::lock_guard lock(block_mutex);
        const auto slot = std::find(block_table.begin(), block_table.end(), block.data);
        if (slot != block_table.end()) *slot = nullptr;
    }
    std::free(block.data);
    // Resets the caller's Block, so a second call with it returns at the null check.
    block = Block{};
}

void print_text(std::string_view text) {
    host::console_write(text);
}

void print_zstring(const char* text) {
    if (text != nullptr) host::console_write(std::string_view(text, std::strlen(text)));
}

void print_counted(std::span<const std::uint8_t> counted) {
    if (counted.empty()) return;
    // The first byte is the count, cut to the bytes that follow it: {5, 'a', 'b'} prints "ab". The
    // empty check above keeps size() - 1 from wrapping.
    const std::size_t count = std::min<std::size_t>(counted[0], counted.size() - 1);
    host::console_write(std::string_view(reinterpret_cast<const char*>(counted.data() + 1), count));
}

void print_decimal(std::uint16_t value) {
    std::string digits;
    bool started = false;
    for (unsigned divisor : {10000u, 1000u, 100u, 10u, 1u}) {
        const unsigned digit = value / divisor % 10;
        // Drops leading zeros but keeps inner ones: 405 skips two divisors, then gives 4, 0, 5.
        // The last divisor always prints, so 0 comes out as "0".
        started = started || digit != 0 || divisor == 1;
        if (started) digits += char('0' + digit);
    }
    host::console_write(digits);
}

void print_hex(std::uint16_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char text[5] = {kDigits[value >> 12], kDigits[(value >> 8) & 15],
                          kDigits[(value >> 4) & 15], kDigits[value & 15], 'h'};
    // The length is given because text has no terminating null. Leading zeros stay: 0x220 prints
    // "0220h".
    host::console_write(std::string_view(text, 5));
}

void print_digit(std::uint8_t digit) {
    const char c = char('0' + digit % 10);
    host::console_write(std::string_view(&c, 1));
}

void print_newline() {
    host::console_write("\r\n");
}

}  // namespace core
