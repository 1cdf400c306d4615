// The test card: a fixed picture of bars, colour ramps and a grid.
#pragma once

#include "gfx/types.h"

namespace video {

// Draws the test picture (the fourth byte of every pixel is 0).
void draw_test_card(gfx::ScreenBuffer& frame);

}  // namespace video
