// Palm trees, in colour or as silhouettes.
#pragma once

#include <cstdint>

#include "canvas.h"

namespace make_assets {

struct PalmColours {
    std::uint32_t trunk_light, trunk_dark, frond_light, frond_dark, nut;
    bool flat;  // silhouettes: one colour, no shading
};

// A palm whose trunk rises from (bx, by) to its crown at (tx, ty), bowing sideways by `bow`;
// `trunk` is the trunk's half width at the foot, `frond` the length of a frond.
void draw_palm(cairo_t* cr, double bx, double by, double tx, double ty, double bow, double trunk,
               double frond, const PalmColours& c, std::uint32_t seed);

}  // namespace make_assets
