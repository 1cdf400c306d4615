// The error stream through the system's calls: isatty, the terminal's size, write.
#include "host/native/error_stream.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

bool error_stream_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::size_t error_stream_width() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void write_error_stream(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = write(STDERR_FILENO, text.data() + at, text.size() - at);
        if (n <= 0) return;
        at += std::size_t(n);
    }
}

}  // namespace host
