// The music's count of sync commands heard so far, read by the tick callback and the scenes.
#pragma once

#include <atomic>
#include <cstdint>

namespace core {

// Raised by the music sequencer at the start of every row carrying a sync command; the
// start-up and some scenes set it back to 0.
extern std::atomic<std::uint32_t> sync_count;

}  // namespace core
