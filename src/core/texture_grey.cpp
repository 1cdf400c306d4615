// Colour texture to grey height map.
#include "core/texture_grey.h"

namespace core {

void texture_to_grey(const gfx::Texture& source, gfx::ByteMap& destination) {
    const std::uint8_t* src = source.bytes.data();
    for (std::size_t i = 0; i < gfx::ByteMap::kBytes; ++i, src += 4)
        destination.bytes[i] = std::uint8_t((unsigned(src[0]) + src[1] + src[2]) / 3);
}

}  // namespace core
