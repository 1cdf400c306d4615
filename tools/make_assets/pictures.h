// The demo's pictures, each drawn with Cairo and turned into the BMP form it is stored in.
#pragma once

#include <cairo.h>

#include "bmp_writer.h"

namespace make_assets {

BmpPicture picture_p1();   // a scarlet macaw in flight, on black
BmpPicture picture_mog();  // tiki mask portraits, on black
BmpPicture picture_rud();
BmpPicture picture_tib();
BmpPicture picture_forestmo();  // the masks as framed 1-bit silhouettes
BmpPicture picture_forestru();
BmpPicture picture_forestti();
BmpPicture picture_wmogr();     // a beach at dawn with palms
BmpPicture picture_ufoflow();   // a flying saucer over the sea with a beam of light
BmpPicture picture_gandzia();   // a leaf, 1-bit
BmpPicture picture_gandzia2();  // a small leaf
BmpPicture picture_palma();     // a palm
BmpPicture picture_slonko2();   // the sun with its corona
BmpPicture picture_venor();     // the group's name in lettering
BmpPicture picture_p3();        // a column of light
BmpPicture picture_plamy();     // colourful spots

// The program's icon, a sunrise over the sea, as a size x size square from (0, 0).
void draw_icon(cairo_t* cr, double size);

}  // namespace make_assets
