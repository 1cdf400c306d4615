// The platform services the demo uses: memory blocks, file loading, console, fatal exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace core {

// A block of memory from alloc_block: page-aligned, size rounded up to whole 4096-byte pages.
// data == nullptr is the failure flag.
struct Block {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;  // the size asked for (the file size for load_file_temp)
};

inline constexpr std::size_t kPageSize = 4096;
// The platform keeps track of at most this many live blocks; one more fails.
inline constexpr int kMaxBlocks = 128;

// Console texts are code page 437 bytes with CR LF line ends ("\xFE" is the small square).
// Prints the text, restores what the host set up (terminal modes) and ends with exit code 1.
[[noreturn]] void fatal_exit(std::string_view text);
// Ends the process with the given code after the console is flushed.
[[noreturn]] void exit_program(int code);

// The whole file, kept until the process ends. A missing file (or a name that is a path)
// ends the program with "    \xFE File Not Found : NAME\r\n", the name in upper case.
std::span<const std::uint8_t> load_file(std::string_view name);
// As load_file, but the bytes live in a block the caller gives back with free_block.
Block load_file_temp(std::string_view name);

// Contents are not cleared (allocate_buffer does that).
Block alloc_block(std::size_t size);
void free_block(Block& block);

void print_text(std::string_view text);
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
void print_newline();

}  // namespace core
