// The process's signal handlers, installed once the host is set up.
#pragma once

namespace host {

// During the show Ctrl-C and SIGTERM end it like Esc; before it they end the program at once.
// A crash, Ctrl-\, a closed output pipe, Ctrl-Z and every other signal whose default action
// ends the program give the terminal back first.
void install_signal_handlers();

}  // namespace host
