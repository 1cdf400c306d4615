// Rotations and projection in double precision with one rounding (to nearest, ties to even).
#include "gfx/points.h"

#include <cmath>

#include "gfx/sine_tables.h"

namespace gfx {
namespace {

// std::lrint rounds in the current mode, to nearest with ties to even by default; std::lround
// would round halves away from zero (-16383.5 must become -16384).
std::int16_t round_to_16(double v) {
    return std::int16_t(std::lrint(v));
}

}  // namespace

RotatedPair rotate_pair(std::uint16_t angle, std::int16_t a, std::int16_t b) {
    const int i = angle & 511;
    const double s = gfx::sine_table_16[i], c = gfx::sine_table_16[i + 128];
    return {round_to_16((a * c - b * s) / -32768.0), round_to_16((a * s + b * c) / -32768.0)};
}

void rotate_point(const RotationAngles& angles, const Point3& source, Point3& destination) {
    const Point3 p = source;
    const RotatedPair yz = rotate_pair(angles.angle_1, p.y, p.z);
    const RotatedPair xz = rotate_pair(angles.angle_2, p.x, yz.b);
    const RotatedPair xy = rotate_pair(angles.angle_3, xz.a, yz.a);
    destination = {xy.a, xy.b, xz.b};
}

ScreenPoint project_point(const Projection& projection, const Point3& point) {
    const double w = double(point.z) - projection.eye_z;
    return {round_to_16(point.x * 256.0 / w + projection.screen_centre_x),
            round_to_16(point.y * 256.0 / w + projection.screen_centre_y)};
}

}  // namespace gfx
