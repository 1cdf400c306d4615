// Names from outside (paths the user typed, file names found on disk) made safe to print: a
// control byte in them would otherwise reach the terminal as a command.
#pragma once

#include <string>
#include <string_view>

namespace base {

// The text with every control byte (0x00-0x1F, 0x7F) shown as \xNN and a backslash as \\, so
// the line shows what the name holds; every other byte is kept.
inline std::string escaped(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace base
