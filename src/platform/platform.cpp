// The demo's console operations, and the way out of a failed start-up.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

void Console::print_zstring(const char* text) {
    if (text != nullptr) write(std::string_view(text, std::strlen(text)));
}

void Console::print_counted(std::span<const std::uint8_t> counted) {
    if (counted.empty()) return;
    // The count byte may promise more than follows it: {5, 'a', 'b'} gives min(5, 2) = 2, which
    // keeps the view inside the span.
    const std::size_t count = std::min<std::size_t>(counted[0], counted.size() - 1);
    write(std::string_view(reinterpret_cast<const char*>(counted.data() + 1), count));
}

void Console::print_decimal(std::uint16_t value) {
    std::string digits;
    bool started = false;
    for (unsigned divisor : {10000u, 1000u, 100u, 10u, 1u}) {
        const unsigned digit = value / divisor % 10;
        // Stays true from the first non-zero digit on, so 305 drops its two leading zeros but
        // keeps the inner one; divisor 1 forces the last digit, which is how 0 prints.
        started = started || digit != 0 || divisor == 1;
        if (started) digits += char('0' + digit);
    }
    write(digits);
}

void Console::print_hex(std::uint16_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char text[5] = {kDigits[value >> 12], kDigits[(value >> 8) & 15],
                          kDigits[(value >> 4) & 15], kDigits[value & 15], 'h'};
    write(std::string_view(text, 5));
}

void Console::print_digit(std::uint8_t digit) {
    const char c = char('0' + digit % 10);
    write(std::string_view(&c, 1));
}

void fatal_exit(Console& console, std::string_view text, std::string error_message) {
    console.print_text(text);
    // Flushed before the throw, which leaves this function for good, so the text is out before the
    // program starts to end.
    console.flush();
    throw Exit{1, std::move(error_message)};
}

}  // namespace platform
