// The platform's table of live blocks over the standard allocator.
#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex block_mutex;
// Blocks are meant to live until the process ends, so the table is also what keeps them
// reachable (leak checkers see them as held, not lost): each block, and the allocation it lies
// in (a page more, to align it).
std::array<std::uint8_t*, kMaxBlocks> block_table{};
std::array<void*, kMaxBlocks> allocation_table{};  // nullptr: the block lies in the region
// The host's region, and how much of it is given out.
std::span<std::uint8_t> region;
std::size_t region_used = 0;

}  // namespace

Block alloc_block(std::size_t size) {
    std::lock_guard lock(block_mutex);
    const auto slot = std::find(block_table.begin(), block_table.end(), nullptr);
    if (slot == block_table.end()) return Block{};
    if (size > SIZE_MAX - kPageSize) return Block{};
    const std::size_t rounded = (size + kPageSize - 1) / kPageSize * kPageSize;
    // A block of 0 bytes is still a distinct block of one page.
    const std::size_t pages = rounded == 0 ? kPageSize : rounded;
    const std::size_t index = std::size_t(slot - block_table.begin());
    if (pages <= region.size() - region_used) {
        *slot = region.data() + region_used;
        region_used += pages;
        allocation_table[index] = nullptr;
        return Block{*slot, size};
    }
    // calloc gives a large block as fresh zero pages, which cost nothing until they are
    // written, and clears a reused one.
    void* data = std::calloc(pages + kPageSize, 1);
    if (data == nullptr) return Block{};
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    *slot = static_cast<std::uint8_t*>(data) + (kPageSize - at % kPageSize) % kPageSize;
    allocation_table[index] = data;
    return Block{*slot, size};
}

void free_block(Block& block) {
    if (block.data == nullptr) return;
    void* allocation = nullptr;
    {
        std::lock_guard lock(block_mutex);
        const auto slot = std::find(block_table.begin(), block_table.end(), block.data);
        if (slot != block_table.end()) {
            *slot = nullptr;
            std::swap(allocation, allocation_table[std::size_t(slot - block_table.begin())]);
        }
    }
    std::free(allocation);
    block = Block{};
}

void offer_block_region(std::span<std::uint8_t> offered) {
    std::lock_guard lock(block_mutex);
    // Page-aligned, whole pages.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(offered.data());
    const std::size_t skip = std::min(offered.size(), (kPageSize - at % kPageSize) % kPageSize);
    offered = offered.subspan(skip);
    region = offered.first(offered.size() / kPageSize * kPageSize);
    region_used = 0;
}

int live_blocks() {
    std::lock_guard lock(block_mutex);
    return int(std::count_if(block_table.begin(), block_table.end(),
                             [](const std::uint8_t* p) { return p != nullptr; }));
}

}  // namespace platform
