// Colour texture to grey height map: the landscape's terrain comes from a generated texture.
#pragma once

#include "base/simd.h"
#include "gfx/types.h"

namespace gfx {

// Each byte is floor((blue + green + red) / 3); the fourth byte is ignored.
void texture_to_grey(const Texture& source, ByteMap& destination);

// The plain loop texture_to_grey is checked against.
namespace reference {
void texture_to_grey(const Texture& source, ByteMap& destination);
}  // namespace reference

// texture_to_grey at a chosen level, for the tests.
namespace detail {
void texture_to_grey(base::simd::Level level, const Texture& source, ByteMap& destination);
}  // namespace detail

}  // namespace gfx
