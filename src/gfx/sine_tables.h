// The sine tables every animated value is read from: 256 and 512 entries per turn.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

// 256 entries per turn plus 64 so that the cosine of angle a is entry (a mod 256) + 64.
using SineTable8 = std::array<std::int8_t, 320>;
// 512 entries per turn plus 128 so that the cosine of index i is entry i + 128.
using SineTable16 = std::array<std::int16_t, 640>;

// Read-only after init_trig_tables; every effect reads them, so they are module data.
extern SineTable8 sine_table_8;
extern SineTable16 sine_table_16;

// Radians become table units by a division by this single-precision pi (not the double one).
inline constexpr float kPiSingle = 3.14159265358979323846f;

// Fills both tables (127 sin and 32767 sin, rounded to nearest with ties to even).
void init_trig_tables();

}  // namespace gfx
