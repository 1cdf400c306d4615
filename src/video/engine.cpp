// The engine's console on the platform's console and keyboard.
#include "video/video.h"

namespace video {

std::uint8_t PlatformConsole::wait_key() {
    const platform::Key key = keyboard_.wait_key();
    keyboard_.flush_keys();
    // 0 once the input has ended; a key without a character counts as a key nobody can choose.
    if (key.scan == 0 && key.character == 0) return 0;
    return key.character ? key.character : 0xFF;
}

}  // namespace video
