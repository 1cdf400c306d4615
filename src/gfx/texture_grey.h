// Colour texture to grey height map: the landscape's terrain comes from a generated texture.
#pragma once

#include "gfx/types.h"

namespace gfx {

// Each byte is floor((blue + green + red) / 3); the fourth byte is ignored.
void texture_to_grey(const Texture& source, ByteMap& destination);

}  // namespace gfx
