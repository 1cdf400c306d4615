// Memory blocks as the platform hands them out: page-granular, at most 128 alive at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// A block of memory from alloc_block: page-aligned, size rounded up to whole 4096-byte pages.
// data == nullptr is the failure flag.
struct Block {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;  // the size asked for
};

inline constexpr std::size_t kPageSize = 4096;
// The platform keeps track of at most this many live blocks; one more fails.
inline constexpr int kMaxBlocks = 128;

// Contents are zero.
Block alloc_block(std::size_t size);
// Memory the host offers for blocks (zero-filled, untouched): blocks are then cut from it in
// order while it lasts, and a block freed there is not given out again. The host offers a region
// of large pages, so that the start-up's many buffers cost a few page faults instead of
// thousands. Without one, blocks come from the standard allocator.
void offer_block_region(std::span<std::uint8_t> region);
void free_block(Block& block);
// How many blocks are alive.
int live_blocks();

}  // namespace platform
