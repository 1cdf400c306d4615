// Reflected tiling, rectangle copies and the three clamped colour runs over plain pixel runs.
#pragma once

#include <cstdint>

namespace gfx {

// Pixels are 4 bytes (blue, green, red, fourth byte); every pointer is the first byte of a pixel
// and every length is in pixels. Byte-sized counts take 0 as 256. Nothing here checks the areas:
// callers keep them inside their buffers.

// Fills destination_rows rows of destination_width pixels (stored contiguously) with the tile
// reflected at its edges: columns 0, 1, ..., W-1, W-2, ..., 1, 0, 1, ... (the edge columns are
// not repeated), every row starting again at column 0; rows 0, 1, ..., H-1, H-2, ... likewise.
// A tile 1 pixel wide (high) repeats its one column (row).
void mirror_tile(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t tile_width,
                 std::uint8_t tile_height, std::uint16_t source_row_length,
                 std::uint16_t destination_width, std::uint16_t destination_rows);

// Copies height rows (0 means 256) of width pixels (0 copies nothing).
void copy_rect(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t width,
               std::uint8_t height, std::uint16_t source_row_length,
               std::uint16_t destination_row_length);

// Per channel, saturating: blue, green and red of each of count pixels minus (plus) the colour's
// (0x00RRGGBB); the fourth byte is never touched.
void subtract_colour_run(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour);
void add_colour_run(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour);
// As add_colour_run, but pixels whose four bytes equal key (as a little-endian word) stay.
void add_colour_run_keyed(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour,
                          std::uint32_t key);

// Plain loops in the order of work described above; the functions above are tested equal to them.
namespace reference {
void mirror_tile(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t tile_width,
                 std::uint8_t tile_height, std::uint16_t source_row_length,
                 std::uint16_t destination_width, std::uint16_t destination_rows);
void copy_rect(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t width,
               std::uint8_t height, std::uint16_t source_row_length,
               std::uint16_t destination_row_length);
void subtract_colour_run(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour);
void add_colour_run(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour);
}  // namespace reference

}  // namespace gfx
