// The DOS console on the host: the terminal, with code page 437 and CR LF turned into UTF-8 text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace host {

// Turns the demo's console bytes into UTF-8 text for a terminal: every byte of the upper half
// becomes its code page 437 character (0xFE is "■") and CR LF becomes "\n". A CR that ends
// one piece waits for the next piece to know whether an LF follows.
class ConsoleTranslator {
  public:
    std::string feed(std::string_view bytes);
    // What is still held back (a lone CR) at the end of the output.
    std::string finish();

  private:
    bool pending_cr_ = false;
};

// The UTF-8 form of one code page 437 byte (the lower half is ASCII as it is).
std::string_view cp437_to_utf8(unsigned char byte);

// --raw-console: write the exact bytes instead of translating them.
void set_raw_console(bool raw);
// Where the console goes (stdout unless changed, e.g. by a test).
void set_console_stream(std::FILE* stream);
void console_write(std::string_view bytes);
void console_flush();
// The error (an errno value) of the first console write that failed, 0 while none has: a
// full disk or a closed output loses the console's lines without a word.
int console_write_error();

// The terminal on stdin, when there is one in the foreground: keys one at a time without
// echo (signals from Ctrl-C stay on), and put back as it was on every way out.
bool terminal_enter_key_mode();
// Safe to call from a signal handler and more than once.
void terminal_restore();
// True when key mode was entered at some point (to enter it again after a stop).
bool terminal_was_in_key_mode();

}  // namespace host
