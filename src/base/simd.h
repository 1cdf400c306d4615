// Which vector instructions this build compiles and this processor runs, and the one way to pick
// among a function's portable, SSE2 and AVX2 versions.
#pragma once

#include <cstdint>
#include <vector>

// SSE2 belongs to every x86-64 build, and WebAssembly builds with -msimd128 -msse2 translate it,
// so it is decided when compiling: a unit's SSE2 code stands under `#if SUNRISE_SIMD_SSE2`, with
// the plain loop or a scalar equivalent in its place otherwise. Defining SUNRISE_PORTABLE for the
// whole program leaves every vector path out.
#if defined(__SSE2__) && !defined(SUNRISE_PORTABLE)
#define SUNRISE_SIMD_SSE2 1
#include <emmintrin.h>
#else
#define SUNRISE_SIMD_SSE2 0
#endif

#if SUNRISE_SIMD_SSE2 && defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include <climits>
// Emscripten's SSE2 header converts floats to integers lane by lane, through a call of lrint for
// each: that alone took a quarter of the landscape's time in the page. The same lanes, 0x80000000
// for NaN and for values out of range as the SSE2 instruction gives, in four vector steps.
inline __m128i sunrise_cvttps_epi32(__m128 a) {
    const v128_t in_range = wasm_f32x4_lt(wasm_f32x4_abs(a), wasm_f32x4_splat(2147483648.0f));
    return wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(a), wasm_i32x4_splat(INT_MIN), in_range);
}
#define _mm_cvttps_epi32 sunrise_cvttps_epi32
#endif

// AVX2 is compiled function by function (SUNRISE_TARGET_AVX2 on each, no global -march) and run
// only where the processor reports it, so only x86 compilers that can ask have it.
#if SUNRISE_SIMD_SSE2 && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define SUNRISE_SIMD_AVX2 1
#define SUNRISE_TARGET_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define SUNRISE_SIMD_AVX2 0
#endif

namespace base::simd {

enum class Level : std::uint8_t { kPortable, kSse2, kAvx2 };

inline const char* level_name(Level level) {
    switch (level) {
        case Level::kSse2:
            return "sse2";
        case Level::kAvx2:
            return "avx2";
        default:
            return "portable";
    }
}

// The highest level this build compiles and this processor runs; the processor is asked once.
inline Level best_level() {
#if SUNRISE_SIMD_AVX2
    static const Level level = __builtin_cpu_supports("avx2") ? Level::kAvx2 : Level::kSse2;
    return level;
#elif SUNRISE_SIMD_SSE2
    return Level::kSse2;
#else
    return Level::kPortable;
#endif
}

// Every level best_level() allows, lowest first: the versions a test can run here.
inline std::vector<Level> runnable_levels() {
    std::vector<Level> levels;
    for (Level l : {Level::kPortable, Level::kSse2, Level::kAvx2})
        if (l <= best_level()) levels.push_back(l);
    return levels;
}

// One function's versions by level. A level the build leaves out has none (nullptr), and the next
// lower version stands in for it; the portable one, the plain loop, is always there.
template <class Fn>
struct Versions {
    Fn portable;
    Fn sse2 = nullptr;
    Fn avx2 = nullptr;

    constexpr Fn at(Level level) const {
        if (level >= Level::kAvx2 && avx2 != nullptr) return avx2;
        if (level >= Level::kSse2 && sse2 != nullptr) return sse2;
        return portable;
    }
};

// The version to run on this processor. Callers keep it, `static const auto chosen = pick(...)`,
// so the choice is made on the first call only.
template <class Fn>
Fn pick(const Versions<Fn>& versions) {
    return versions.at(best_level());
}

}  // namespace base::simd
