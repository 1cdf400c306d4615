// The tunnel's rays: single-precision direction and coefficients, one rounding per result.
#include "fx/tunnel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/simd.h"
#include "gfx/sine_tables.h"
#include "gfx/strips.h"

namespace fx {

namespace {

// The angle round the axis of the hit point (hx, hy), in 1024 units a turn, low byte.
std::uint8_t angle_byte(double hx, double hy) {
    return std::uint8_t(std::lrint(std::atan2(hy, hx) * 512 / double(gfx::kPiSingle)));
}

}  // namespace

RayAim aim_cylinder_ray(float ox, float oy, const gfx::Point3& direction, std::int16_t radius) {
    // The direction and every coefficient, t included, are held in single precision on purpose:
    // the rounded bytes depend on it.
    const float dx = direction.x, dy = direction.y, dz = direction.z;
    const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float nx = dx / r, ny = dy / r, nz = dz / r;
    // |o + t n|^2 = R^2 across the axis: a t^2 + b t + c = 0. For an origin on the axis b is 0
    // and the discriminant is 4 a R^2.
    const float a = nx * nx + ny * ny;
    const float b = 2 * (ox * nx + oy * ny);
    const float c = ox * ox + oy * oy - float(radius) * float(radius);
    const float discriminant = b * b - 4 * a * c;
    if (std::lrint(discriminant) <= 0) {
        if (a == 0) return {0, 255, RayAim::kAlongAxis, 0};
        return {0, 255, RayAim::kMiss, 0};
    }
    const float t = (std::sqrt(discriminant) - b) / (2 * a);
    // The hit point is not stored in single precision: rounded to a float, oz + t nz would lose
    // fraction bits once |oz| passes 2048, 16384, ..., and a step of the camera by 1 would then
    // no longer move every v by exactly 4.
    const double hx = ox + double(t) * nx, hy = oy + double(t) * ny;
    // The quotient in double: a single-precision 8000 / t would round once more before the
    // integer, and 249.499995 (t = 32.0641) would become 249.5 and then 250.
    const long light = std::min(255L, std::lrint(8000.0 / double(t)));
    return {angle_byte(hx, hy), std::uint8_t(255 - light), RayAim::kHit, double(t) * nz};
}

TunnelHit finish_cylinder_ray(const RayAim& aim, float oz) {
    switch (aim.kind) {
        case RayAim::kAlongAxis:
            return {0, 0, 255};
        case RayAim::kMiss:
            return {0, std::uint8_t(std::lrint(4 * double(oz))), 255};
        default:
            return {aim.u, std::uint8_t(std::lrint((oz + aim.along) * 4)), aim.shade};
    }
}

TunnelHit cast_cylinder_ray(const gfx::Point3& origin, const gfx::Point3& direction,
                            std::int16_t radius) {
    return finish_cylinder_ray(aim_cylinder_ray(origin.x, origin.y, direction, radius), origin.z);
}

namespace {

constexpr int kRays = UVShadeGrid::kColumns * UVShadeGrid::kRows;

// The aims of the last grid's rays and the angles they were turned by: the straight tunnel keeps
// its angles, so its rays are aimed once and only their distance along the axis moves. One per
// thread, so that no two callers share it.
struct GridAims {
    bool valid = false;
    gfx::RotationAngles angles{};
    std::array<RayAim, kRays> aims;
};

bool same_angles(const gfx::RotationAngles& a, const gfx::RotationAngles& b) {
    return a.angle_1 == b.angle_1 && a.angle_2 == b.angle_2 && a.angle_3 == b.angle_3;
}

constexpr int kGridColumns = UVShadeGrid::kColumns;

// The direction of ray n of the grid, turned by the angles.
gfx::Point3 ray_direction(const gfx::RotationAngles& angles, int n) {
    gfx::Point3 d{std::int16_t((n % kGridColumns - 21) * 8),
                  std::int16_t((n / kGridColumns - 13) * 8), 128};
    gfx::rotate_point(angles, d, d);
    return d;
}

void aim_rays_plain(const gfx::RotationAngles& angles, int first, int last, RayAim* aims) {
    for (int n = first; n < last; ++n)
        aims[n] = aim_cylinder_ray(0, 0, ray_direction(angles, n), 32);
}

#if SUNRISE_SIMD_AVX2

// Rays whose angle in units lies this close to a rounding boundary are given std::atan2's own
// value. The vector arctangent is within 1e-12 units of the true angle, libm's within 1e-12 too,
// so everywhere else both round to the same whole number.
constexpr double kAngleMargin = 1e-6;

// atan2(y, x) of four points, within a few units in the last place: the octant brings the
// quotient into [0, 1], the shift by pi / 4 into |w| <= tan(pi / 8), where a rational function
// of degree 4 over 5 in w^2 gives the arctangent to double precision.
SUNRISE_TARGET_AVX2 __m256d atan2_4(__m256d y, __m256d x) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d ax = _mm256_andnot_pd(sign, x), ay = _mm256_andnot_pd(sign, y);
    const __m256d z = _mm256_div_pd(_mm256_min_pd(ax, ay), _mm256_max_pd(ax, ay));
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d big = _mm256_cmp_pd(z, _mm256_set1_pd(0.41421356237309503), _CMP_GT_OQ);
    const __m256d w =
        _mm256_blendv_pd(z, _mm256_div_pd(_mm256_sub_pd(z, one), _mm256_add_pd(z, one)), big);
    const __m256d base = _mm256_and_pd(big, _mm256_set1_pd(0.78539816339744830962));
    const __m256d s = _mm256_mul_pd(w, w);
    __m256d p = _mm256_set1_pd(-8.750608600031904122785e-1);
    p = _mm256_add_pd(_mm256_mul_pd(p, s), _mm256_set1_pd(-1.615753718733365076637e1));
    p = _mm256_add_pd(_mm256_mul_pd(p, s), _mm256_set1_pd(-7.500855792314704667340e1));
    p = _mm256_add_pd(_mm256_mul_pd(p, s), _mm256_set1_pd(-1.228866684490136173410e2));
    p = _mm256_add_pd(_mm256_mul_pd(p, s), _mm256_set1_pd(-6.485021904942025371773e1));
    __m256d q = _mm256_add_pd(s, _mm256_set1_pd(2.485846490142306297962e1));
    q = _mm256_add_pd(_mm256_mul_pd(q, s), _mm256_set1_pd(1.650270098316988542046e2));
    q = _mm256_add_pd(_mm256_mul_pd(q, s), _mm256_set1_pd(4.328810604912902668951e2));
    q = _mm256_add_pd(_mm256_mul_pd(q, s), _mm256_set1_pd(4.853903996359136964868e2));
    q = _mm256_add_pd(_mm256_mul_pd(q, s), _mm256_set1_pd(1.945506571482613964425e2));
    __m256d r = _mm256_add_pd(
        base, _mm256_add_pd(w, _mm256_mul_pd(w, _mm256_div_pd(_mm256_mul_pd(s, p), q))));
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(1.57079632679489661923), r),
                         _mm256_cmp_pd(ay, ax, _CMP_GT_OQ));
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(3.14159265358979323846), r),
                         _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ));
    return _mm256_or_pd(r, _mm256_and_pd(sign, y));
}

// angle_byte of four points; lanes near a rounding boundary (or not numbers) go to std::atan2.
SUNRISE_TARGET_AVX2 void angle_bytes4(__m256d hx, __m256d hy, std::uint8_t* out) {
    const __m256d units = _mm256_div_pd(_mm256_mul_pd(atan2_4(hy, hx), _mm256_set1_pd(512.0)),
                                        _mm256_set1_pd(double(gfx::kPiSingle)));
    const __m256d fraction = _mm256_sub_pd(units, _mm256_floor_pd(units));
    const __m256d off_half =
        _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(fraction, _mm256_set1_pd(0.5)));
    const int doubtful =
        _mm256_movemask_pd(_mm256_cmp_pd(off_half, _mm256_set1_pd(kAngleMargin), _CMP_NGE_UQ));
    alignas(16) std::int32_t whole[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(whole), _mm256_cvtpd_epi32(units));
    for (int k = 0; k < 4; ++k) out[k] = std::uint8_t(whole[k]);
    if (doubtful != 0) {
        alignas(32) double x[4], y[4];
        _mm256_store_pd(x, hx);
        _mm256_store_pd(y, hy);
        for (int k = 0; k < 4; ++k)
            if (doubtful & (1 << k)) out[k] = angle_byte(x[k], y[k]);
    }
}

// angle_bytes4 over whole fours of n points; returns how many it did.
SUNRISE_TARGET_AVX2 std::size_t angle_bytes_avx2(const double* x, const double* y, std::size_t n,
                                                 std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        angle_bytes4(_mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i), out + i);
    return i;
}

// One of rotate_pair's two values for four pairs: (a c -+ b s) / -32768 rounded to nearest, ties
// to even (the mode lrint uses), kept to 16 bits.
SUNRISE_TARGET_AVX2 __m256d turned(__m256d a, __m256d c, __m256d b, __m256d s, bool minus) {
    const __m256d ac = _mm256_mul_pd(a, c), bs = _mm256_mul_pd(b, s);
    // The division by a power of two is exact, so is the multiplication by its inverse.
    const __m256d v = _mm256_mul_pd(minus ? _mm256_sub_pd(ac, bs) : _mm256_add_pd(ac, bs),
                                    _mm256_set1_pd(-1.0 / 32768.0));
    const __m128i whole = _mm256_cvtpd_epi32(v);
    return _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_slli_epi32(whole, 16), 16));
}

// aim_cylinder_ray(0, 0, ray_direction(angles, n), 32) for four rays at a time, the same single-
// and double-precision operations in the same order: only the arctangent is another's, and it
// is checked against the rounding boundary. Groups with a ray along the axis or a miss, and the
// last rays short of four, are aimed one by one.
SUNRISE_TARGET_AVX2 void aim_rays_avx2(const gfx::RotationAngles& angles, int first, int last,
                                       RayAim* aims) {
    const gfx::SineTable16& table = gfx::sine_table_16;
    const __m256d s1 = _mm256_set1_pd(table[angles.angle_1 & 511]),
                  c1 = _mm256_set1_pd(table[(angles.angle_1 & 511) + 128]);
    const __m256d s2 = _mm256_set1_pd(table[angles.angle_2 & 511]),
                  c2 = _mm256_set1_pd(table[(angles.angle_2 & 511) + 128]);
    const __m256d s3 = _mm256_set1_pd(table[angles.angle_3 & 511]),
                  c3 = _mm256_set1_pd(table[(angles.angle_3 & 511) + 128]);
    const __m128 zero = _mm_setzero_ps(), two = _mm_set1_ps(2.0f), four = _mm_set1_ps(4.0f);
    const __m128 c = _mm_set1_ps(-1024.0f);  // 0 * 0 + 0 * 0 - 32 * 32
    int n = first;
    for (; n + 4 <= last; n += 4) {
        alignas(16) std::int32_t gx[4], gy[4];
        for (int k = 0; k < 4; ++k) {
            gx[k] = ((n + k) % kGridColumns - 21) * 8;
            gy[k] = ((n + k) / kGridColumns - 13) * 8;
        }
        const __m256d x = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(gx)));
        const __m256d y = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(gy)));
        const __m256d z = _mm256_set1_pd(128.0);
        // (y, z) by angle 1, (x, z) by angle 2, (x, y) by angle 3.
        const __m256d y1 = turned(y, c1, z, s1, true), z1 = turned(y, s1, z, c1, false);
        const __m256d x2 = turned(x, c2, z1, s2, true), z2 = turned(x, s2, z1, c2, false);
        const __m256d x3 = turned(x2, c3, y1, s3, true), y3 = turned(x2, s3, y1, c3, false);
        const __m128 dx = _mm256_cvtpd_ps(x3), dy = _mm256_cvtpd_ps(y3), dz = _mm256_cvtpd_ps(z2);
        const __m128 r = _mm_sqrt_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
        const __m128 nx = _mm_div_ps(dx, r), ny = _mm_div_ps(dy, r), nz = _mm_div_ps(dz, r);
        const __m128 a = _mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny));
        const __m128 b = _mm_mul_ps(two, _mm_add_ps(_mm_mul_ps(zero, nx), _mm_mul_ps(zero, ny)));
        const __m128 discriminant =
            _mm_sub_ps(_mm_mul_ps(b, b), _mm_mul_ps(_mm_mul_ps(four, a), c));
        // lrint(discriminant) <= 0 exactly where it is at most one half (or not a number).
        if (_mm_movemask_ps(_mm_cmpngt_ps(discriminant, _mm_set1_ps(0.5f))) != 0) {
            aim_rays_plain(angles, n, n + 4, aims);
            continue;
        }
        const __m128 t = _mm_div_ps(_mm_sub_ps(_mm_sqrt_ps(discriminant), b), _mm_mul_ps(two, a));
        const __m256d td = _mm256_cvtps_pd(t);
        const __m256d hx =
            _mm256_add_pd(_mm256_setzero_pd(), _mm256_mul_pd(td, _mm256_cvtps_pd(nx)));
        const __m256d hy =
            _mm256_add_pd(_mm256_setzero_pd(), _mm256_mul_pd(td, _mm256_cvtps_pd(ny)));
        std::uint8_t u[4];
        angle_bytes4(hx, hy, u);
        const __m128i light = _mm_min_epi32(
            _mm256_cvtpd_epi32(_mm256_div_pd(_mm256_set1_pd(8000.0), td)), _mm_set1_epi32(255));
        alignas(16) std::int32_t shade[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(shade),
                        _mm_sub_epi32(_mm_set1_epi32(255), light));
        alignas(32) double along[4];
        _mm256_store_pd(along, _mm256_mul_pd(td, _mm256_cvtps_pd(nz)));
        for (int k = 0; k < 4; ++k)
            aims[n + k] = {u[k], std::uint8_t(shade[k]), RayAim::kHit, along[k]};
    }
    aim_rays_plain(angles, n, last, aims);
}

#endif

// Rays [first, last) of the grid aimed at the given level.
void aim_rays(base::simd::Level level, const gfx::RotationAngles& angles, int first, int last,
              RayAim* aims) {
#if SUNRISE_SIMD_AVX2
    if (level >= base::simd::Level::kAvx2) return aim_rays_avx2(angles, first, last, aims);
#endif
    (void)level;
    aim_rays_plain(angles, first, last, aims);
}

void finish_grid_plain(const RayAim* aims, std::int16_t tunnel_z, UVShadeGrid& grid) {
    std::uint8_t* out = grid.bytes.data();
    for (int n = 0; n < kRays; ++n) {
        const TunnelHit hit = finish_cylinder_ray(aims[n], tunnel_z);
        *out++ = hit.u;
        *out++ = hit.v;
        *out++ = hit.shade;
    }
}

#if SUNRISE_SIMD_AVX2
// The hits' v four rays at a time: (oz + along) * 4 in double, converted to nearest with ties to
// even as lrint does. A grid ray's distance along the axis stays below 32 / sqrt(a) < 2900 (its
// discriminant 4096 a is above one half), so the whole number fits 32 bits; the other kinds are
// finished one by one.
SUNRISE_TARGET_AVX2 void finish_grid_avx2(const RayAim* aims, std::int16_t tunnel_z,
                                          UVShadeGrid& grid) {
    const __m256d oz = _mm256_set1_pd(double(float(tunnel_z))), four = _mm256_set1_pd(4.0);
    std::uint8_t* out = grid.bytes.data();
    int n = 0;
    for (; n + 4 <= kRays; n += 4, out += 12) {
        const __m256d along =
            _mm256_setr_pd(aims[n].along, aims[n + 1].along, aims[n + 2].along, aims[n + 3].along);
        alignas(16) std::int32_t v[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(v),
                        _mm256_cvtpd_epi32(_mm256_mul_pd(_mm256_add_pd(oz, along), four)));
        for (int k = 0; k < 4; ++k) {
            const RayAim& aim = aims[n + k];
            std::uint8_t* o = out + 3 * k;
            if (aim.kind == RayAim::kHit) {
                o[0] = aim.u;
                o[1] = std::uint8_t(v[k]);
                o[2] = aim.shade;
            } else {
                const TunnelHit hit = finish_cylinder_ray(aim, tunnel_z);
                o[0] = hit.u;
                o[1] = hit.v;
                o[2] = hit.shade;
            }
        }
    }
    for (; n < kRays; ++n, out += 3) {
        const TunnelHit hit = finish_cylinder_ray(aims[n], tunnel_z);
        out[0] = hit.u;
        out[1] = hit.v;
        out[2] = hit.shade;
    }
}
#endif

void finish_grid(base::simd::Level level, const RayAim* aims, std::int16_t tunnel_z,
                 UVShadeGrid& grid) {
#if SUNRISE_SIMD_AVX2
    if (level >= base::simd::Level::kAvx2) return finish_grid_avx2(aims, tunnel_z, grid);
#endif
    (void)level;
    finish_grid_plain(aims, tunnel_z, grid);
}

}  // namespace

void build_tunnel_grid(UVShadeGrid& grid, std::int16_t tunnel_z, const gfx::RotationAngles& angles,
                       const gfx::Strips& strips) {
    thread_local GridAims last;
    if (!last.valid || !same_angles(last.angles, angles)) {
        // The rows of rays aimed side by side.
        RayAim* aims = last.aims.data();
        const base::simd::Level level = base::simd::best_level();
        const int count = std::min(UVShadeGrid::kRows, strips.threads());
        strips.run(count, [&](int k) {
            const gfx::Share rows = gfx::share(UVShadeGrid::kRows, count, k);
            aim_rays(level, angles, rows.begin * kGridColumns, rows.end * kGridColumns, aims);
        });
        last.valid = true;
        last.angles = angles;
    }
    finish_grid(base::simd::best_level(), last.aims.data(), tunnel_z, grid);
}

namespace detail {

void build_tunnel_grid(base::simd::Level level, UVShadeGrid& grid, std::int16_t tunnel_z,
                       const gfx::RotationAngles& angles) {
    level = std::min(level, base::simd::best_level());
    std::array<RayAim, kRays> aims;
    aim_rays(level, angles, 0, kRays, aims.data());
    finish_grid(level, aims.data(), tunnel_z, grid);
}

void angle_bytes(base::simd::Level level, std::span<const double> x, std::span<const double> y,
                 std::uint8_t* out) {
    std::size_t i = 0;
#if SUNRISE_SIMD_AVX2
    if (std::min(level, base::simd::best_level()) >= base::simd::Level::kAvx2)
        i = angle_bytes_avx2(x.data(), y.data(), x.size(), out);
#endif
    (void)level;
    for (; i < x.size(); ++i) out[i] = angle_byte(x[i], y[i]);
}

}  // namespace detail

namespace reference {

TunnelHit cast_cylinder_ray(const gfx::Point3& origin, const gfx::Point3& direction,
                            std::int16_t radius) {
    const float dx = direction.x, dy = direction.y, dz = direction.z;
    const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float nx = dx / r, ny = dy / r, nz = dz / r;
    const float ox = origin.x, oy = origin.y, oz = origin.z;
    const float a = nx * nx + ny * ny;
    const float b = 2 * (ox * nx + oy * ny);
    const float c = ox * ox + oy * oy - float(radius) * float(radius);
    const float discriminant = b * b - 4 * a * c;
    if (std::lrint(discriminant) <= 0) {
        if (a == 0) return {0, 0, 255};
        return {0, std::uint8_t(std::lrint(4 * double(oz))), 255};
    }
    const float t = (std::sqrt(discriminant) - b) / (2 * a);
    const double hx = ox + double(t) * nx, hy = oy + double(t) * ny, hz = oz + double(t) * nz;
    const long u = std::lrint(std::atan2(hy, hx) * 512 / double(gfx::kPiSingle));
    const long v = std::lrint(hz * 4);
    const long light = std::min(255L, std::lrint(8000.0 / double(t)));
    return {std::uint8_t(u), std::uint8_t(v), std::uint8_t(255 - light)};
}

void build_tunnel_grid(UVShadeGrid& grid, std::int16_t tunnel_z,
                       const gfx::RotationAngles& angles) {
    const gfx::Point3 origin{0, 0, tunnel_z};
    std::uint8_t* out = grid.bytes.data();
    for (int gy = -13; gy <= 12; ++gy) {
        for (int gx = -21; gx <= 19; ++gx) {
            gfx::Point3 d{std::int16_t(gx * 8), std::int16_t(gy * 8), 128};
            gfx::rotate_point(angles, d, d);
            const TunnelHit hit = reference::cast_cylinder_ray(origin, d, 32);
            *out++ = hit.u;
            *out++ = hit.v;
            *out++ = hit.shade;
        }
    }
}

}  // namespace reference

void draw_cylinder_tunnel(gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                          std::int16_t tunnel_z, const gfx::RotationAngles& angles,
                          const gfx::Strips& strips) {
    UVShadeGrid grid;
    build_tunnel_grid(grid, tunnel_z, angles, strips);
    draw_uv_shade_grid(grid, destination, texture, strips);
}

}  // namespace fx
