// Pair rotation through the 512-step sine table, three-axis point rotation and projection.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace gfx {

struct Point3 {
    std::int16_t x = 0, y = 0, z = 0;
};

struct ScreenPoint {
    std::int16_t column = 0, row = 0;
};

struct RotatedPair {
    std::int16_t a = 0, b = 0;
};

// Angles of 512 steps per turn (only the low 9 bits count): angle 1 turns (y, z), angle 2 turns
// (x, z), angle 3 turns (x, y).
struct RotationAngles {
    std::uint16_t angle_1 = 0, angle_2 = 0, angle_3 = 0;
};

// a' = (a cos - b sin) / -32768, b' = (a sin + b cos) / -32768 with the 16-bit table's sine and
// cosine, rounded once to nearest, ties to even. The divisor is negative: every call also turns
// the pair by half a turn, so three rotations by 0 give a point back. Needs gfx::init_trig_tables.
RotatedPair rotate_pair(std::uint16_t angle, std::int16_t a, std::int16_t b);

// (y, z) by angle 1, then (x, z) by angle 2, then (x, y) by angle 3. destination may be source.
void rotate_point(const RotationAngles& angles, const Point3& source, Point3& destination);

// column = x 256 / (z - eye_z) + centre x, row likewise, rounded to nearest, ties to even.
// Callers keep z above eye_z.
ScreenPoint project_point(const Projection& projection, const Point3& point);

}  // namespace gfx
