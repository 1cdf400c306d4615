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

// AVX2 is compiled for the AVX2 files alone (no global -march) and run only where the processor
// reports it, so only x86 compilers that can ask have it. An AVX2 file's code stands between
// SUNRISE_AVX2_BEGIN and SUNRISE_AVX2_END, which compile what is defined between them for AVX2.
// Not a flag for the whole file (-mavx2): the inline functions and templates of the headers it
// includes (the library's, gfx's) would come out as AVX2 code under the names they have in every
// other file, the linker keeps one copy of each for all, and the plain and SSE2 paths could run
// AVX2 instructions on a processor without them. So a header is included before
// SUNRISE_AVX2_BEGIN, where it keeps the build's own target; only the headers made for the region
// come after it: `*_avx2.h`, included by AVX2 files alone, and `*_kernels.h`, whose loops are
// templates over the lane width (base/simd/lanes.h) with internal linkage, each file its own.
#if SUNRISE_SIMD_SSE2 && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define SUNRISE_SIMD_AVX2 1
#include <immintrin.h>
#if defined(__clang__)
#define SUNRISE_AVX2_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define SUNRISE_AVX2_END _Pragma("clang attribute pop")
#else
#define SUNRISE_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define SUNRISE_AVX2_END _Pragma("GCC pop_options")
#endif
#else
#define SUNRISE_SIMD_AVX2 0
#endif

// The vector loops of a unit stand in files of their own, one per level (fx/simd/blur_sse2.cpp,
// ...), each compiled only where its level is (`#if SUNRISE_SIMD_*` around the whole file). Their
// declarations stand in every build; a table of versions names them through these, which give
// nullptr where the build leaves the level out, so the unit itself needs no #if.
#if SUNRISE_SIMD_SSE2
#define SUNRISE_SSE2(function) (function)
#else
#define SUNRISE_SSE2(function) nullptr
#endif
#if SUNRISE_SIMD_AVX2
#define SUNRISE_AVX2(function) (function)
#else
#define SUNRISE_AVX2(function) nullptr
#endif

namespace base::simd {

// A hint to the processor inside a spin-wait loop (nothing where the build has no SSE2).
inline void spin_pause() {
#if SUNRISE_SIMD_SSE2
    _mm_pause();
#endif
}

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
