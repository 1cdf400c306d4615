// The test card: a fixed picture of bars, colour ramps and a grid, shown through the chosen mode
// until Esc.
#pragma once

#include "gfx/types.h"

namespace video {

// Draws the test picture (the fourth byte of every pixel is 0).
void draw_test_card(gfx::ScreenBuffer& frame);

// The video start-up and mode switch, then the test picture at every retrace until Esc (or the
// --ticks frame count), then text mode; exit code 0. Never returns.
[[noreturn]] void run_test_card();

}  // namespace video
