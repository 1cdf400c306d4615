// Colour texture to grey height map: the plain loop and the table of its vector versions
// (gfx/simd/).
#include "gfx/texture_grey.h"

#include <algorithm>

#include "gfx/simd/texture_grey.h"

namespace gfx {

namespace {

using base::simd::Level;

using ToGreyFn = void (*)(const std::uint8_t* src, std::uint8_t* out);

// One output byte per four source bytes, so ByteMap::kBytes is also the texture's pixel count. The
// sum is formed as unsigned because it can reach 765: 10, 20 and 31 add up to 61 and give 20.
void to_grey_plain(const std::uint8_t* src, std::uint8_t* out) {
    for (std::size_t i = 0; i < ByteMap::kBytes; ++i, src += 4)
        out[i] = std::uint8_t((unsigned(src[0]) + src[1] + src[2]) / 3);
}

// Every entry has to produce the same bytes as the plain loop, whichever level is picked.
const base::simd::Versions<ToGreyFn> kToGrey = {to_grey_plain, SUNRISE_SSE2(simd::to_grey_sse2),
                                                SUNRISE_AVX2(simd::to_grey_avx2)};

void to_grey_at(Level level, const Texture& source, ByteMap& destination) {
    kToGrey.at(level)(source.bytes.data(), destination.bytes.data());
}
}  // namespace

void texture_to_grey(const Texture& source, ByteMap& destination) {
    to_grey_at(base::simd::best_level(), source, destination);
}

namespace detail {
void texture_to_grey(Level level, const Texture& source, ByteMap& destination) {
    // A level above the processor's best is lowered to the best, so no unsupported instructions
    // run.
    to_grey_at(std::min(level, base::simd::best_level()), source, destination);
}
}  // namespace detail

namespace reference {
void texture_to_grey(const Texture& source, ByteMap& destination) {
    // Goes past the table, so the result does not depend on the processor.
    to_grey_plain(source.bytes.data(), destination.bytes.data());
}
}  // namespace reference

}  // namespace gfx
