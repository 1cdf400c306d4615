// The BIOS keyboard as the demo sees it: a type-ahead queue of scan codes from terminal or window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/platform.h"

namespace host {

using platform::Key;
using platform::kScanDown;
using platform::kScanEnter;
using platform::kScanEsc;
using platform::kScanUp;

// Chooses where keys come from, once at start: the terminal on stdin (put into key mode), or
// the bytes of stdin when it is not a terminal; none when stdin is a terminal in the background.
void keyboard_init();

// Back to an empty queue with no input, no quit request and no key mode of the show (a second
// host in the same process, or a test).
void keyboard_reset();
// Keys from `fd` from now on: a terminal's type-ahead, or a script's bytes (tests; -1: none).
void keyboard_use_input(int fd, bool terminal);

// Producers: the terminal reader, the window's events, signal handlers (thread-safe).
void push_key(Key key);
// Closing the window, SIGINT and SIGTERM: the next key poll sees Esc. Async-signal-safe.
void request_quit();
bool quit_requested();
// Set once the show runs: from then on a quit request is an Esc; before that (during the
// start-up and its menus) Ctrl-C and SIGTERM end the program at once.
void set_quit_acts_as_esc(bool acts_as_esc);
bool quit_acts_as_esc();

// Consumers, as the BIOS offers them.
std::optional<Key> peek_key();  // the waiting key without taking it
Key wait_key();                 // blocks; returns nullopt-like {0,0} only at end of input
void flush_keys();              // empties the type-ahead buffer
// True once the input that wait_key reads has ended (stdin closed and not a terminal), or
// when there is no input at all (a terminal in the background).
bool input_ended();

// Decodes one key from the front of terminal or stdin bytes: digits, letters, Enter, Esc, the
// arrow and editing keys' escape sequences. Returns how many bytes it used, 0 when the bytes
// are only the start of a sequence and more may come (more_may_come). A used sequence that is
// no key, or one that runs past 32 bytes without ending, leaves key at {0, 0}.
std::size_t decode_key(std::span<const std::uint8_t> bytes, bool more_may_come, Key& key);

}  // namespace host
