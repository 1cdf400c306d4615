// The process's signal handlers, installed once the host is set up.
#pragma once

namespace host {

// During the show Ctrl-C and SIGTERM end it like Esc; before it they end the program at once.
// A crash, Ctrl-\, a closed output pipe or Ctrl-Z give the terminal back first.
void install_signal_handlers();

}  // namespace host
