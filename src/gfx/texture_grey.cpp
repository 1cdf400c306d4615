// Colour texture to grey height map.
#include "gfx/texture_grey.h"

namespace gfx {

void texture_to_grey(const Texture& source, ByteMap& destination) {
    const std::uint8_t* src = source.bytes.data();
    for (std::size_t i = 0; i < ByteMap::kBytes; ++i, src += 4)
        destination.bytes[i] = std::uint8_t((unsigned(src[0]) + src[1] + src[2]) / 3);
}

}  // namespace gfx
