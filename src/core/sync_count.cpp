// Storage of the sync command count shared by the music layer and the frame loop.
#include "core/sync_count.h"

namespace core {

std::atomic<std::uint32_t> sync_count{0};

}  // namespace core
