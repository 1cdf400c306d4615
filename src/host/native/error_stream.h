// The program's error stream (stderr) as a line redrawn in place sees it: whether it is a
// terminal, how wide, and writes of whole texts.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

bool error_stream_is_terminal();
// The terminal's width in columns; 80 when it does not say.
std::size_t error_stream_width();
// Every byte of `text`, however many writes it takes; what cannot be written is dropped.
void write_error_stream(std::string_view text);

}  // namespace host
