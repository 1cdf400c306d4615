// The two full-screen paintings: a beach at dawn with palms, and a flying saucer over the sea.
#include <cmath>
#include <numbers>

#include "canvas.h"
#include "palm.h"
#include "pictures.h"

namespace make_assets {
namespace {

// Paints two 320 x 200 pictures with Cairo and returns their pixels as BmpPicture values, the
// beach through true_colour and the saucer scene through palettised. Both work from back to front,
// so each layer covers what was painted before it and the order of the blocks is part of the
// picture. The small helpers draw straight onto the caller's context, and line caps set along the
// way stay in force for later strokes. Scattered details come from Scatter generators with fixed
// seeds, so adding or moving a draw from one shifts every later detail taken from it.
constexpr double kPi = std::numbers::pi;

// A soft streak of cloud lit from below.
void cloud(cairo_t* cr, double x, double y, double w, double h, std::uint32_t lit,
           std::uint32_t shade, double alpha) {
    for (int i = 0; i < 5; ++i) {
        // Five overlapping puffs, with the odd ones 0.3 h lower. For w = 110 the offsets run from
        // -48.4 to 48.4 and rx falls from 35.2 in the middle to 24.2 at the ends, so the streak
        // reaches 0.66 w to each side of x.
        const double dx = (i - 2) * w * 0.22, dy = (i % 2) * h * 0.3;
        const double rx = w * (0.32 - std::abs(i - 2) * 0.05),
                     ry = h * (0.9 - std::abs(i - 2) * 0.15);
        // The gradient spans this puff's own height. Since y grows downwards, stop 0 puts the
        // shade on top and stop 1 the light underneath.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, y + dy - ry, 0, y + dy + ry);
        add_stop(g, 0, shade, alpha);
        add_stop(g, 1, lit, alpha);
        ellipse(cr, x + dx, y + dy, rx, ry);
        fill_gradient(cr, g);
    }
}

void sea_glints(cairo_t* cr, double cx, double top, double bottom, std::uint32_t colour,
                std::uint32_t seed, int count, double spread) {
    Scatter rnd(seed);
    for (int i = 0; i < count; ++i) {
        // One t sets the row, length, sideways scatter and thickness, which gives the perspective.
        // Each draw has its own statement or declarator to fix their order; arguments of a single
        // call have no set order.
        const double t = rnd.next();
        // Squaring t crowds the glints towards the top. With top 119 and bottom 168, t = 0.5 gives
        // row 131.25, a quarter of the way down.
        const double y = top + (bottom - top) * t * t;
        const double half = (3 + spread * t) * rnd.range(0.3, 1);
        const double x = cx + rnd.range(-1, 1) * (4 + spread * 1.6 * t);
        cairo_move_to(cr, x - half, y);
        cairo_line_to(cr, x + half, y);
        set_rgb(cr, colour, rnd.range(0.5, 1));
        cairo_set_line_width(cr, 0.8 + t * 0.8);
        cairo_stroke(cr);
    }
}

// Each row of `at` holds x, y and half the wingspan, and n must not exceed the number of rows.
// {150, 40, 4} puts the wingtips at (146, 38.8) and (154, 38.8), with the body between them at
// (150, 40).
void birds(cairo_t* cr, const double (*at)[3], int n, std::uint32_t colour) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < n; ++i) {
        const double x = at[i][0], y = at[i][1], s = at[i][2];
        cairo_move_to(cr, x - s, y - s * 0.3);
        cairo_curve_to(cr, x - s * 0.6, y - s * 0.6, x - s * 0.2, y - s * 0.4, x, y);
        cairo_curve_to(cr, x + s * 0.2, y - s * 0.4, x + s * 0.6, y - s * 0.6, x + s, y - s * 0.3);
        set_rgb(cr, colour);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    }
}

}  // namespace

BmpPicture picture_wmogr() {
    Canvas canvas(320, 200);
    cairo_t* cr = canvas.cr();
    // Sky, glow, sun, island, sea and glints all hang on these two values. The beach and palms use
    // fixed rows and do not follow a moved horizon.
    const double horizon = 118, sun_x = 206;

    // Sky, from the last of the night to gold at the horizon.
    cairo_rectangle(cr, 0, 0, 320, horizon);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
    add_stop(sky, 0, 0x2A1E62);
    add_stop(sky, 0.35, 0x7A3A86);
    add_stop(sky, 0.65, 0xE2687A);
    add_stop(sky, 0.85, 0xFFA062);
    add_stop(sky, 1, 0xFFD88A);
    fill_gradient(cr, sky);
    // The sun's glow and the sun, half risen.
    cairo_rectangle(cr, 0, 0, 320, horizon);
    cairo_pattern_t* glow = cairo_pattern_create_radial(sun_x, horizon, 10, sun_x, horizon, 150);
    add_stop(glow, 0, 0xFFF2B0, 0.9);
    add_stop(glow, 0.3, 0xFFC070, 0.45);
    add_stop(glow, 1, 0xFF9060, 0);
    fill_gradient(cr, glow);
    cloud(cr, 90, 34, 110, 7, 0xFFB0A0, 0x6A3A7A, 0.85);
    cloud(cr, 250, 52, 120, 6, 0xFFC090, 0x8A4A7A, 0.8);
    cloud(cr, 150, 78, 90, 4, 0xFFE0A0, 0xD07080, 0.75);
    cloud(cr, 40, 92, 70, 3.5, 0xFFD0A0, 0xD07A80, 0.7);
    // The disc spans rows 96 to 144, and the clip keeps only what lies above row 118. The restore
    // must follow, or the clip would also cut away the sea and beach.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, 320, horizon);
    cairo_clip(cr);
    ellipse(cr, sun_x, horizon + 2, 24, 24);
    cairo_pattern_t* sun = cairo_pattern_create_radial(sun_x, horizon, 4, sun_x, horizon, 24);
    add_stop(sun, 0, 0xFFFFF0);
    add_stop(sun, 1, 0xFFE070);
    fill_gradient(cr, sun);
    cairo_restore(cr);
    // A far island on the horizon.
    cairo_move_to(cr, 8, horizon);
    cairo_curve_to(cr, 20, horizon - 9, 44, horizon - 11, 60, horizon - 5);
    cairo_curve_to(cr, 70, horizon - 3, 80, horizon - 2, 90, horizon);
    cairo_close_path(cr);
    set_rgb(cr, 0x6A3A68);
    cairo_fill(cr);

    // Sea, catching the sky, with the sun's path across it.
    cairo_rectangle(cr, 0, horizon, 320, 200 - horizon);
    // The gradient stops at row 170, short of the rectangle's end. Cairo pads gradients by
    // default, so the rows below keep the last colour.
    cairo_pattern_t* sea = cairo_pattern_create_linear(0, horizon, 0, 170);
    add_stop(sea, 0, 0xF0A07A);
    add_stop(sea, 0.25, 0xB86A88);
    add_stop(sea, 1, 0x3E3A7E);
    fill_gradient(cr, sea);
    // Glints may fall as low as row 168, where the beach painted later hides them.
    sea_glints(cr, sun_x, horizon + 1, 168, 0xFFF0B0, 77, 260, 30);
    Scatter waves(5);
    for (int i = 0; i < 70; ++i) {
        const double y = horizon + 4 + waves.next() * 50, x = waves.range(0, 320);
        cairo_move_to(cr, x - 6, y);
        cairo_line_to(cr, x + 6, y);
        set_rgb(cr, 0xFFC8B0, 0.35);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }

    // The beach: wet sand, a line of foam, dry sand rising to the front.
    auto shore = [&](double lift) {
        // Only builds the path; the caller fills it. A larger lift moves the waterline up the
        // picture.
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 158 - lift);
        cairo_curve_to(cr, 90, 146 - lift, 200, 170 - lift, 320, 152 - lift);
        cairo_line_to(cr, 320, 200);
        cairo_line_to(cr, 0, 200);
        cairo_close_path(cr);
    };
    // The foam is this pale shape, raised by 4, showing above the same shape filled as wet sand at
    // lift 0. Swapping the two fills would lay foam over the sand.
    shore(4);
    set_rgb(cr, 0xFFF0E8, 0.9);
    cairo_fill(cr);
    shore(0);
    cairo_pattern_t* wet = cairo_pattern_create_linear(0, 150, 0, 200);
    add_stop(wet, 0, 0xB07A72);
    add_stop(wet, 0.3, 0xD89A78);
    add_stop(wet, 1, 0xF0C490);
    fill_gradient(cr, wet);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 176);
    cairo_curve_to(cr, 100, 166, 220, 186, 320, 170);
    cairo_line_to(cr, 320, 200);
    cairo_line_to(cr, 0, 200);
    cairo_close_path(cr);
    cairo_pattern_t* dry = cairo_pattern_create_linear(0, 166, 0, 200);
    add_stop(dry, 0, 0xF8C890);
    add_stop(dry, 1, 0xE0A070);
    fill_gradient(cr, dry);
    Scatter grain(99);
    for (int i = 0; i < 400; ++i) {
        const double x = grain.range(0, 320), y = grain.range(172, 200);
        cairo_rectangle(cr, x, y, 1, 1);
        set_rgb(cr, grain.next() < 0.5 ? 0xFFE8C0 : 0xB07850, 0.5);
        cairo_fill(cr);
    }
    // A few shells and a starfish.
    ellipse(cr, 250, 188, 3, 2);
    set_rgb(cr, 0xFFF0F0);
    cairo_fill(cr);
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up, alternate between radius 7 and 2.5:
        // the first is (110, 179), the next about (111.5, 184). On the empty path the first
        // line_to acts as a move_to.
        const double a = i * kPi / 5 - kPi / 2, r = i % 2 ? 2.5 : 7;
        cairo_line_to(cr, 110 + r * std::cos(a), 186 + r * std::sin(a));
    }
    cairo_close_path(cr);
    set_rgb(cr, 0xF0603A);
    cairo_fill(cr);

    // Palms against the light.
    const PalmColours silhouette{0x3A1A3A, 0x2A1030, 0x4A2040, 0x2A1030, 0x2A1030, true};
    // The feet lie below row 200, so the trunks run off the bottom edge. The bow shifts the
    // curve's control point, and the trunk bends by half of it: here the middle is at x = 63
    // instead of 50. With `flat` set, only the two dark colours are used and no nuts are drawn.
    draw_palm(cr, 30, 204, 70, 52, 26, 9, 66, silhouette, 3);
    draw_palm(cr, 300, 204, 276, 96, -14, 6, 46, silhouette, 9);
    draw_palm(cr, 62, 206, 108, 100, 20, 5, 36, silhouette, 21);
    const double flock[][3] = {{150, 40, 4}, {162, 46, 3}, {140, 50, 3}, {260, 28, 3.5}};
    birds(cr, flock, 4, 0x3A1E4A);
    return true_colour(opaque_pixels(canvas));
}

BmpPicture picture_ufoflow() {
    Canvas canvas(320, 200);
    cairo_t* cr = canvas.cr();
    const double horizon = 128, ux = 176, uy = 58;

    // The sky before dawn: deep blue, a violet band, the first pink at the horizon.
    cairo_rectangle(cr, 0, 0, 320, horizon);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
    add_stop(sky, 0, 0x0A0E3A);
    add_stop(sky, 0.55, 0x2A2A78);
    add_stop(sky, 0.85, 0x8A4A8E);
    add_stop(sky, 1, 0xF08A7A);
    fill_gradient(cr, sky);
    Scatter stars(1234);
    for (int i = 0; i < 90; ++i) {
        // The product of two fractions leans towards 0, so the stars thicken at the top and none
        // falls below row 90, where the sky brightens.
        const double x = stars.range(0, 320), y = stars.next() * stars.next() * 90;
        const double r = stars.range(0.4, 1.1);
        ellipse(cr, x, y, r, r);
        set_rgb(cr, 0xFFFFFF, stars.range(0.5, 1));
        cairo_fill(cr);
    }
    // A crescent moon: a disc with a smaller one cut out of it.
    cairo_push_group(cr);
    ellipse(cr, 52, 30, 11, 11);
    set_rgb(cr, 0xFFF6D0);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The cutting disc sits 5 right and 3 up, which leaves a crescent about 6.8 thick at the lower
    // left and open at the upper right.
    ellipse(cr, 57, 27, 10, 10);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);

    // The island with its palms, far off.
    cairo_move_to(cr, 222, horizon);
    cairo_curve_to(cr, 240, horizon - 12, 280, horizon - 14, 310, horizon);
    cairo_close_path(cr);
    set_rgb(cr, 0x1A1238);
    cairo_fill(cr);
    const PalmColours night{0x1A1238, 0x1A1238, 0x1A1238, 0x1A1238, 0x1A1238, true};
    // The feet stand 8 above the horizon, just inside the hill, and the shared colour merges them
    // with it. The fronds leave a round line cap set, so the waves and glints drawn later have
    // rounded ends.
    draw_palm(cr, 256, horizon - 8, 252, 96, 5, 2.6, 19, night, 4);
    draw_palm(cr, 276, horizon - 8, 284, 104, -4, 2.2, 16, night, 8);

    // The sea.
    cairo_rectangle(cr, 0, horizon, 320, 200 - horizon);
    cairo_pattern_t* sea = cairo_pattern_create_linear(0, horizon, 0, 200);
    add_stop(sea, 0, 0x5A4A8A);
    add_stop(sea, 0.3, 0x1E2E6A);
    add_stop(sea, 1, 0x081238);
    fill_gradient(cr, sea);
    Scatter waves(42);
    for (int i = 0; i < 120; ++i) {
        // Nearer waves are longer: t = 0.5 gives row 165 and a half length of 7.5.
        const double t = waves.next(), y = horizon + 3 + t * 68, x = waves.range(0, 320);
        const double half = 3 + t * 9;
        cairo_move_to(cr, x - half, y);
        cairo_curve_to(cr, x - half / 2, y - 1.2, x + half / 2, y - 1.2, x + half, y);
        set_rgb(cr, 0x8AA0E0, 0.35);
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
    }

    // The beam of light down to the water, and where it lands.
    const double spot_y = 168;
    ellipse(cr, ux, spot_y, 66, 11);
    cairo_pattern_t* pool = cairo_pattern_create_radial(ux, 0, 4, ux, 0, 66);
    cairo_matrix_t squash;  // the pool is six times wider than it is deep
    // A pattern matrix maps picture coordinates to pattern coordinates, here y to 6 * (y - 168).
    // Row 179 becomes 66, the outer radius, so the fade ends right at the rim of the 66 x 11
    // ellipse.
    cairo_matrix_init(&squash, 1, 0, 0, 6, 0, -spot_y * 6);
    cairo_pattern_set_matrix(pool, &squash);
    add_stop(pool, 0, 0xE0FFF0, 0.9);
    add_stop(pool, 0.5, 0x80F0E0, 0.45);
    add_stop(pool, 1, 0x40C0D0, 0);
    fill_gradient(cr, pool);
    // The beam widens from 20 to 58 each side, and its curved foot dips to row 174, within the
    // pool. The disc painted later hides its straight top edge.
    cairo_move_to(cr, ux - 20, uy + 12);
    cairo_line_to(cr, ux + 20, uy + 12);
    cairo_line_to(cr, ux + 58, spot_y);
    cairo_curve_to(cr, ux + 20, spot_y + 8, ux - 20, spot_y + 8, ux - 58, spot_y);
    cairo_close_path(cr);
    cairo_pattern_t* beam = cairo_pattern_create_linear(0, uy, 0, spot_y);
    add_stop(beam, 0, 0xF0FFE0, 0.85);
    add_stop(beam, 0.5, 0xA0FFE8, 0.45);
    add_stop(beam, 1, 0x60E0F0, 0.3);
    fill_gradient(cr, beam);
    cairo_move_to(cr, ux - 6, uy + 12);
    cairo_line_to(cr, ux + 6, uy + 12);
    cairo_line_to(cr, ux + 16, spot_y);
    cairo_line_to(cr, ux - 16, spot_y);
    cairo_close_path(cr);
    set_rgb(cr, 0xFFFFFF, 0.25);
    cairo_fill(cr);
    sea_glints(cr, ux, spot_y - 10, spot_y + 14, 0xE8FFF8, 17, 60, 26);

    // The saucer: a metal disc with a ring of lights and a glass dome.
    ellipse(cr, ux, uy + 6, 62, 20);
    cairo_pattern_t* halo = cairo_pattern_create_radial(ux, uy + 6, 20, ux, uy + 6, 62);
    add_stop(halo, 0, 0xA0FFF0, 0.35);
    add_stop(halo, 1, 0xA0FFF0, 0);
    fill_gradient(cr, halo);
    // The dome comes before the disc, which covers its lower part and makes it seem to rise from
    // behind the rim.
    ellipse(cr, ux, uy - 6, 20, 17);
    // The small start circle is off centre but wholly inside the large one, which puts the
    // highlight at the upper left.
    cairo_pattern_t* dome = cairo_pattern_create_radial(ux - 7, uy - 14, 2, ux, uy - 6, 20);
    add_stop(dome, 0, 0xFFFFFF);
    add_stop(dome, 0.4, 0x9AF0FF);
    add_stop(dome, 1, 0x2A6AA8);
    fill_gradient(cr, dome);
    ellipse(cr, ux, uy + 3, 48, 11);
    cairo_pattern_t* disc = cairo_pattern_create_linear(0, uy - 8, 0, uy + 14);
    add_stop(disc, 0, 0xF0F0FF);
    add_stop(disc, 0.45, 0xA0A0C0);
    add_stop(disc, 0.55, 0x60607A);
    add_stop(disc, 1, 0x30304A);
    fill_gradient(cr, disc);
    ellipse(cr, ux, uy + 3, 48, 11);
    set_rgb(cr, 0x20203A);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    ellipse(cr, ux, uy + 11, 18, 4);
    set_rgb(cr, 0xE0FFF0);
    cairo_fill(cr);
    const std::uint32_t lights[] = {0xFFE040, 0xFF4A6A, 0x4AFF8A};
    for (int i = 0; i < 9; ++i) {
        // Angles run from 0.08 to 0.92 of a half turn, along the front of the rim only. The minus
        // before the cosine orders the lights left to right: i = 0 is near ux - 38.7, and i = 4 is
        // at ux, the lowest point.
        const double a = kPi * (0.08 + 0.84 * i / 8.0);
        const double x = ux - 40 * std::cos(a), y = uy + 4 + 6 * std::sin(a);
        ellipse(cr, x, y, 2.6, 2);
        set_rgb(cr, lights[i % 3]);
        cairo_fill(cr);
        ellipse(cr, x - 0.6, y - 0.5, 0.9, 0.7);
        set_rgb(cr, 0xFFFFFF);
        cairo_fill(cr);
    }
    return palettised(opaque_pixels(canvas), 8);
}

}  // namespace make_assets
