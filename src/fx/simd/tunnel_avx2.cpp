// The tunnel's AVX2 paths: the arctangent of four hit points at once, four rays aimed at once in
// single precision as the plain loop aims each, and four hits' v at once.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include <algorithm>
#include <cmath>

#include "fx/simd/tunnel.h"
#include "gfx/sine_tables.h"

SUNRISE_AVX2_BEGIN

namespace fx::simd {

using namespace tunnel_rays;

namespace {

// Rays whose angle in units lies this close to a rounding boundary are given std::atan2's own
// value. The vector arctangent is within 1e-12 units of the true angle, libm's within 1e-12 too,
// so everywhere else both round to the same whole number.
constexpr double kAngleMargin = 1e-6;

// atan2(y, x) of four points, within a few units in the last place: the octant brings the
// quotient into [0, 1], the shift by pi / 4 into |w| <= tan(pi / 8), where a rational function
// of degree 4 over 5 in w^2 gives the arctangent to double precision.
__m256d atan2_4(__m256d y, __m256d x) {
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
void angle_bytes4(__m256d hx, __m256d hy, std::uint8_t* out) {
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

}  // namespace

// angle_bytes4 over whole fours of n points; returns how many it did.
std::size_t angle_bytes_avx2(const double* x, const double* y, std::size_t n, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        angle_bytes4(_mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i), out + i);
    return i;
}

namespace {

// One of rotate_pair's two values for four pairs: (a c -+ b s) / -32768 rounded to nearest, ties
// to even (the mode lrint uses), kept to 16 bits.
__m256d turned(__m256d a, __m256d c, __m256d b, __m256d s, bool minus) {
    const __m256d ac = _mm256_mul_pd(a, c), bs = _mm256_mul_pd(b, s);
    // The division by a power of two is exact, so is the multiplication by its inverse.
    const __m256d v = _mm256_mul_pd(minus ? _mm256_sub_pd(ac, bs) : _mm256_add_pd(ac, bs),
                                    _mm256_set1_pd(-1.0 / 32768.0));
    const __m128i whole = _mm256_cvtpd_epi32(v);
    return _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_slli_epi32(whole, 16), 16));
}

}  // namespace

// aim_cylinder_ray(0, 0, ray_direction(angles, n), 32) for four rays at a time, the same single-
// and double-precision operations in the same order: only the arctangent is another's, and it
// is checked against the rounding boundary. Groups with a ray along the axis or a miss, and the
// last rays short of four, are aimed one by one.
void aim_rays_avx2(const gfx::RotationAngles& angles, int first, int last, RayAim* aims) {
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

// The hits' v four rays at a time: (oz + along) * 4 in double, converted to nearest with ties to
// even as lrint does. A grid ray's distance along the axis stays below 32 / sqrt(a) < 2900 (its
// discriminant 4096 a is above one half), so the whole number fits 32 bits; the other kinds are
// finished one by one.
void finish_grid_avx2(const RayAim* aims, std::int16_t tunnel_z, UVShadeGrid& grid) {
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

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
