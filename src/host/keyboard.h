// The BIOS keyboard as the demo sees it: a type-ahead queue of scan codes fed by the terminal or the window.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

struct Key {
    std::uint8_t scan = 0;       // BIOS scan code: Esc 0x01, digits 0x02-0x0B, Up 0x48, Down 0x50
    std::uint8_t character = 0;  // the character code, 0 for keys without one
};

inline constexpr std::uint8_t kScanEsc = 0x01;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanDown = 0x50;

// Producers: the terminal reader, the window's events, signal handlers (thread-safe).
void push_key(Key key);
// Closing the window, SIGINT and SIGTERM: the next key poll sees Esc.
void request_quit();

// Consumers, as the BIOS offers them.
std::optional<Key> peek_key();  // the waiting key without taking it
Key wait_key();                 // blocks; returns nullopt-like {0,0} only at end of input
void flush_keys();              // empties the type-ahead buffer
// True once the input that wait_key reads has ended (stdin closed and not a terminal).
bool input_ended();

}  // namespace host
