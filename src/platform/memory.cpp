// The platform's table of live blocks over the standard allocator.
#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex block_mutex;
// Blocks are meant to live until the process ends, so the table is also what keeps them
// reachable (leak checkers see them as held, not lost).
std::array<std::uint8_t*, kMaxBlocks> block_table{};

}  // namespace

Block alloc_block(std::size_t size) {
    std::lock_guard lock(block_mutex);
    const auto slot = std::find(block_table.begin(), block_table.end(), nullptr);
    if (slot == block_table.end()) return Block{};
    if (size > SIZE_MAX - kPageSize) return Block{};
    const std::size_t rounded = (size + kPageSize - 1) / kPageSize * kPageSize;
    // A block of 0 bytes is still a distinct block of one page.
    void* data = std::aligned_alloc(kPageSize, rounded == 0 ? kPageSize : rounded);
    if (data == nullptr) return Block{};
    *slot = static_cast<std::uint8_t*>(data);
    return Block{*slot, size};
}

void free_block(Block& block) {
    if (block.data == nullptr) return;
    {
        std::lock_guard lock(block_mutex);
        const auto slot = std::find(block_table.begin(), block_table.end(), block.data);
        if (slot != block_table.end()) *slot = nullptr;
    }
    std::free(block.data);
    block = Block{};
}

int live_blocks() {
    std::lock_guard lock(block_mutex);
    return int(std::count_if(block_table.begin(), block_table.end(),
                             [](const std::uint8_t* p) { return p != nullptr; }));
}

}  // namespace platform
