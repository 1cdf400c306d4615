// The demo's pictures: a tropical sunrise over an island, drawn with anti-aliased Cairo paths.
// Sprites are drawn on a transparent canvas and stored with pure black where nothing is, the
// colour the demo leaves transparent; the 1-bit pictures are drawn white on black and stored
// with the two colours the demo's loader gives their bits.
#include "pictures.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "canvas.h"
#include "palm.h"

namespace make_assets {
namespace {

constexpr double kPi = std::numbers::pi;

// The loader's colours for the 1-bit pictures: set bits bright green, clear bits a darker one.
constexpr Rgb kSetGreen{16, 255, 16};
constexpr Rgb kLeafGround{16, 128, 16};
constexpr Rgb kFrameGround{5, 80, 5};

BmpPicture one_bit(const Canvas& canvas, Rgb clear, Rgb set) {
    BmpPicture p;
    p.width = canvas.width();
    p.height = canvas.height();
    p.bits = 1;
    p.palette = {clear, set};
    // Drawn white on black: light pixels set the bit.
    const RgbImage img = opaque_pixels(canvas);
    p.index.resize(img.pixels.size());
    for (std::size_t i = 0; i < img.pixels.size(); ++i) p.index[i] = img.pixels[i].g >= 128 ? 1 : 0;
    return p;
}

cairo_pattern_t* vertical(double y0, double y1) {
    return cairo_pattern_create_linear(0, y0, 0, y1);
}

// ---- the sun ----------------------------------------------------------------------------

void draw_sun(cairo_t* cr, double cx, double cy, double scale) {
    // Sixteen rays, long and short in turn, with the tips reddening.
    cairo_new_path(cr);
    for (int i = 0; i < 32; ++i) {
        const double a = i * kPi / 16 - kPi / 2;
        const double r = i % 2 ? 34 * scale : (i % 4 == 0 ? 62 : 53) * scale;
        const double bend = i % 2 ? 0 : 0.06;
        const double x = cx + r * std::cos(a + bend), y = cy + r * std::sin(a + bend);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_pattern_t* rays = cairo_pattern_create_radial(cx, cy, 28 * scale, cx, cy, 62 * scale);
    add_stop(rays, 0, 0xFFE25A);
    add_stop(rays, 0.45, 0xFFA12A);
    add_stop(rays, 1, 0xE8401E);
    fill_gradient(cr, rays);

    // The corona: a flickering rim that runs from white-gold into deep orange.
    cairo_new_path(cr);
    for (int i = 0; i <= 96; ++i) {
        const double a = i * 2 * kPi / 96;
        const double r = (40 + 2.2 * std::sin(12 * a) + 1.2 * std::sin(7 * a + 1)) * scale;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_pattern_t* corona = cairo_pattern_create_radial(cx, cy, 20 * scale, cx, cy, 43 * scale);
    add_stop(corona, 0, 0xFFF6C8);
    add_stop(corona, 0.55, 0xFFD050);
    add_stop(corona, 0.8, 0xFF9A2E);
    add_stop(corona, 1, 0xF0602A);
    fill_gradient(cr, corona);

    // The disc, lit from the upper left.
    ellipse(cr, cx, cy, 27 * scale, 27 * scale);
    cairo_pattern_t* disc =
        cairo_pattern_create_radial(cx - 8 * scale, cy - 9 * scale, 2 * scale, cx, cy, 27 * scale);
    add_stop(disc, 0, 0xFFFFF4);
    add_stop(disc, 0.5, 0xFFF29A);
    add_stop(disc, 1, 0xFFC63C);
    fill_gradient(cr, disc);
    ellipse(cr, cx, cy, 27 * scale, 27 * scale);
    set_rgb(cr, 0xFFFBE0, 0.9);
    cairo_set_line_width(cr, 1.5 * scale);
    cairo_stroke(cr);
}

// ---- palms and leaves -------------------------------------------------------------------

// A tropical leaf from its stalk at (x0, y0) to its tip at (x1, y1): the blade, split in a few
// places, with its veins. `vein` is drawn over the blade.
void leaf_blade(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double nx = -dy, ny = dx;  // left-hand normal, as long as the leaf
    auto at = [&](double t, double s, double& x, double& y) {
        x = x0 + dx * t + nx * s;
        y = y0 + dy * t + ny * s;
    };
    double ax, ay, bx, by, cx, cy, ex, ey;
    cairo_new_path(cr);
    at(0.08, 0, ax, ay);
    cairo_move_to(cr, ax, ay);
    at(0.1, width * 1.1, ax, ay);
    at(0.55, width * 1.05, bx, by);
    at(1, 0, cx, cy);
    cairo_curve_to(cr, ax, ay, bx, by, cx, cy);
    at(0.55, -width * 1.05, ax, ay);
    at(0.1, -width * 1.1, bx, by);
    at(0.08, 0, ex, ey);
    cairo_curve_to(cr, ax, ay, bx, by, ex, ey);
    cairo_close_path(cr);
}

void leaf_veins(cairo_t* cr, double x0, double y0, double x1, double y1, double width,
                double line) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double nx = -dy, ny = dx;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, line * 1.6);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x0 + dx * 0.97, y0 + dy * 0.97);
    cairo_stroke(cr);
    cairo_set_line_width(cr, line);
    for (int i = 1; i <= 7; ++i) {
        const double t = 0.12 + i * 0.11;
        const double reach = width * 0.85 * std::sin(kPi * std::min(1.0, t * 1.02)) + 0.02;
        for (int side = -1; side <= 1; side += 2) {
            const double sx = x0 + dx * t, sy = y0 + dy * t;
            const double ex = x0 + dx * (t + 0.12) + nx * reach * side,
                         ey = y0 + dy * (t + 0.12) + ny * reach * side;
            cairo_move_to(cr, sx, sy);
            cairo_curve_to(cr, sx + nx * reach * side * 0.5, sy + ny * reach * side * 0.5, ex, ey,
                           ex, ey);
            cairo_stroke(cr);
        }
    }
}

}  // namespace

// ---- slonko2: the sun -------------------------------------------------------------------

BmpPicture picture_slonko2() {
    Canvas canvas(128, 128);
    draw_sun(canvas.cr(), 64, 64, 1.0);
    return true_colour(keyed_pixels(canvas));
}

// ---- ve'nor: the group's name -----------------------------------------------------------

namespace {

// The centre lines of the lettering: chunky lower case on a baseline at row 46, x-height 26.
void venor_path(cairo_t* cr) {
    const double top = 21, base = 45, mid = (top + base) / 2;
    cairo_new_path(cr);
    // v
    cairo_move_to(cr, 7, top);
    cairo_line_to(cr, 15, base);
    cairo_line_to(cr, 23, top);
    // e
    const double ex = 39;
    cairo_move_to(cr, ex - 8.5, mid);
    cairo_line_to(cr, ex + 8.5, mid);
    cairo_save(cr);
    cairo_translate(cr, ex, mid);
    cairo_scale(cr, 8.5, 12);
    cairo_arc_negative(cr, 0, 0, 1, 0, 0.75);
    cairo_restore(cr);
    // the apostrophe
    cairo_move_to(cr, 55, 9);
    cairo_line_to(cr, 52.5, 16);
    // n
    cairo_move_to(cr, 64, base);
    cairo_line_to(cr, 64, top);
    cairo_move_to(cr, 64, base - 14);
    cairo_curve_to(cr, 64, top - 1, 80, top - 3, 80, base - 13);
    cairo_line_to(cr, 80, base);
    // o
    ellipse(cr, 97, mid, 8.5, 12);
    // r
    cairo_move_to(cr, 113, base);
    cairo_line_to(cr, 113, top);
    cairo_move_to(cr, 113, base - 12);
    cairo_curve_to(cr, 113, top, 119, top - 1, 124, top + 1);
}

}  // namespace

BmpPicture picture_venor() {
    Canvas canvas(128, 64);
    cairo_t* cr = canvas.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A slight forward lean.
    cairo_matrix_t lean;
    cairo_matrix_init(&lean, 1, 0, -0.14, 1, 5, 0);
    cairo_transform(cr, &lean);
    // Shadow, outline, letters, highlight.
    cairo_save(cr);
    cairo_translate(cr, 1.5, 2.5);
    venor_path(cr);
    set_rgb(cr, 0x2A0C40);
    cairo_set_line_width(cr, 11);
    cairo_stroke(cr);
    cairo_restore(cr);
    venor_path(cr);
    set_rgb(cr, 0x4A1458);
    cairo_set_line_width(cr, 10.5);
    cairo_stroke(cr);
    venor_path(cr);
    cairo_pattern_t* g = vertical(8, 50);
    add_stop(g, 0, 0xFFF7A0);
    add_stop(g, 0.35, 0xFFC83A);
    add_stop(g, 0.65, 0xFF7A26);
    add_stop(g, 1, 0xE83468);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 6.5);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, -0.8, -1.2);
    venor_path(cr);
    set_rgb(cr, 0xFFFFFF, 0.55);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_restore(cr);
    return palettised(keyed_pixels(canvas), 8);
}

// ---- p3: a column of light --------------------------------------------------------------

BmpPicture picture_p3() {
    // The demo adds a warm base to every pixel that is not black and then adds the column onto
    // the screen, so the shaft is drawn dim at its edges and black outside them.
    Canvas canvas(64, 256);
    cairo_t* cr = canvas.cr();
    for (int y = 0; y < 256; ++y) {
        const double half = 9 + 15 * (y / 255.0) + 1.5 * std::sin(y * 0.05);
        const double centre = 32 + 2.0 * std::sin(y * 0.021 + 0.5);
        const double strength = 0.55 + 0.45 * std::sin(kPi * (0.15 + 0.85 * y / 255.0));
        cairo_pattern_t* g = cairo_pattern_create_linear(centre - half, 0, centre + half, 0);
        // Dim at the rim, since the demo lifts every lit pixel; bright only along the core.
        add_stop(g, 0, 0x100804, 1);
        add_stop(g, 0.25, 0x503010, 1);
        add_stop(g, 0.42, strength > 0.8 ? 0xB08840 : 0x906828, 1);
        add_stop(g, 0.5, strength > 0.8 ? 0xFFF0C0 : 0xE0C080, 1);
        add_stop(g, 0.58, strength > 0.8 ? 0xB08840 : 0x906828, 1);
        add_stop(g, 0.75, 0x503010, 1);
        add_stop(g, 1, 0x100804, 1);
        cairo_rectangle(cr, centre - half, y, 2 * half, 1);
        fill_gradient(cr, g);
    }
    // Motes drifting in the light.
    Scatter rnd(0x9E3779B9u);
    for (int i = 0; i < 40; ++i) {
        const double y = rnd.range(4, 252), x = 32 + rnd.range(-1, 1) * (7 + 12 * y / 255.0);
        ellipse(cr, x, y, 0.9, 0.9);
        set_rgb(cr, 0xFFFFE8, rnd.range(0.6, 1));
        cairo_fill(cr);
    }
    return palettised(keyed_pixels(canvas), 4);
}

// ---- plamy: colourful spots -------------------------------------------------------------

namespace {

void spot(cairo_t* cr, double x, double y, double r, std::uint32_t colour) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, r * 0.05, x, y, r);
    add_stop(g, 0, 0xFFFFFF, 0.95);
    add_stop(g, 0.25, colour, 1);
    add_stop(g, 0.8, colour, 0.9);
    add_stop(g, 1, colour, 0);
    ellipse(cr, x, y, r, r);
    fill_gradient(cr, g);
}

}  // namespace

BmpPicture picture_plamy() {
    Canvas canvas(256, 256);
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 64, 64);
    add_stop(bg, 0, 0x3A0E5A);
    add_stop(bg, 0.5, 0x1E1050);
    add_stop(bg, 1, 0x4A0A44);
    cairo_set_source(cr, bg);
    cairo_pattern_set_extend(bg, CAIRO_EXTEND_REFLECT);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);
    const std::uint32_t colours[] = {0xFF3C8C, 0xFF9A1E, 0xFFE040, 0x20D8C8,
                                     0x8CE03C, 0xB04CFF, 0xFF5A3C, 0x3CA0FF};
    // The tile the kaleidoscope shows: the top-left 64 x 64, laid out by hand.
    struct Spot {
        double x, y, r;
        int colour;
    };
    const Spot tile[] = {{14, 16, 13, 0}, {44, 12, 10, 2}, {34, 36, 15, 3}, {10, 48, 11, 1},
                         {54, 50, 12, 5}, {58, 28, 7, 4},  {24, 60, 7, 6},  {4, 30, 6, 2},
                         {46, 60, 5, 7},  {28, 6, 5, 4},   {22, 32, 5, 2},  {62, 6, 6, 6}};
    for (const Spot& s : tile) spot(cr, s.x, s.y, s.r, colours[s.colour]);
    // The rest of the picture, scattered.
    Scatter rnd(0x2545F491u);
    for (int i = 0; i < 120; ++i) {
        const double x = rnd.range(0, 256), y = rnd.range(0, 256), r = rnd.range(4, 16);
        const int c = int(rnd.range(0, 8));
        if (x < 70 && y < 70) continue;
        spot(cr, x, y, r, colours[c]);
    }
    return palettised(opaque_pixels(canvas), 8);
}

// ---- leaves and the palm ----------------------------------------------------------------

BmpPicture picture_gandzia() {
    Canvas canvas(128, 128);
    cairo_t* cr = canvas.cr();
    set_rgb(cr, 0x000000);
    cairo_paint(cr);
    leaf_blade(cr, 14, 116, 112, 14, 0.26);
    set_rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    set_rgb(cr, 0x000000);
    leaf_veins(cr, 14, 116, 112, 14, 0.26, 1.6);
    // The stalk.
    cairo_move_to(cr, 3, 126);
    cairo_line_to(cr, 22, 107);
    set_rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return one_bit(canvas, kLeafGround, kSetGreen);
}

BmpPicture picture_gandzia2() {
    Canvas canvas(64, 64);
    cairo_t* cr = canvas.cr();
    leaf_blade(cr, 8, 57, 57, 7, 0.27);
    cairo_pattern_t* g = cairo_pattern_create_linear(8, 57, 57, 7);
    add_stop(g, 0, 0x1E7A22);
    add_stop(g, 0.5, 0x4CC83A);
    add_stop(g, 1, 0xB4F050);
    fill_gradient(cr, g);
    cairo_save(cr);
    leaf_blade(cr, 8, 57, 57, 7, 0.27);
    cairo_clip(cr);
    set_rgb(cr, 0xD8FF90, 0.9);
    leaf_veins(cr, 8, 57, 57, 7, 0.27, 0.9);
    cairo_restore(cr);
    cairo_move_to(cr, 2, 63);
    cairo_line_to(cr, 12, 53);
    set_rgb(cr, 0x6A8A20);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    return palettised(keyed_pixels(canvas), 4);
}

BmpPicture picture_palma() {
    Canvas canvas(128, 128);
    cairo_t* cr = canvas.cr();
    // A little island of sand for it to stand on.
    ellipse(cr, 64, 118, 44, 8);
    cairo_pattern_t* sand = vertical(110, 126);
    add_stop(sand, 0, 0xF8D890);
    add_stop(sand, 1, 0xC89050);
    fill_gradient(cr, sand);
    const PalmColours c{0xC08850, 0x6A4020, 0x8CE050, 0x1E7A2A, 0x7A4A18, false};
    draw_palm(cr, 56, 118, 70, 44, -16, 7, 46, c, 7);
    return palettised(keyed_pixels(canvas), 4);
}

// ---- the program's icon -----------------------------------------------------------------

void draw_icon(cairo_t* cr, double size) {
    // Drawn on a 256 grid and scaled, so every size is the same picture.
    cairo_save(cr);
    cairo_scale(cr, size / 256, size / 256);
    const double horizon = 158;
    // A rounded square: the sky above the horizon, the sea below.
    const double r = 44;
    cairo_new_sub_path(cr);
    cairo_arc(cr, 256 - r, r, r, -kPi / 2, 0);
    cairo_arc(cr, 256 - r, 256 - r, r, 0, kPi / 2);
    cairo_arc(cr, r, 256 - r, r, kPi / 2, kPi);
    cairo_arc(cr, r, r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_pattern_t* sky = vertical(0, horizon);
    add_stop(sky, 0, 0x1A1248);
    add_stop(sky, 0.55, 0x82306E);
    add_stop(sky, 1, 0xFF9040);
    cairo_rectangle(cr, 0, 0, 256, horizon);
    fill_gradient(cr, sky);
    cairo_pattern_t* sea = vertical(horizon, 256);
    add_stop(sea, 0, 0x3A2C6A);
    add_stop(sea, 1, 0x0C1030);
    cairo_rectangle(cr, 0, horizon, 256, 256 - horizon);
    fill_gradient(cr, sea);

    // The sun half risen, cut by the horizon.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, 256, horizon);
    cairo_clip(cr);
    draw_sun(cr, 128, horizon + 6, 1.55);
    cairo_restore(cr);

    // Its light on the water: bars that narrow and fade towards the viewer.
    for (int i = 0; i < 5; ++i) {
        const double y = horizon + 10 + i * 17, half = 62 - i * 11, h = 7 - i * 0.8;
        cairo_rectangle(cr, 128 - half, y, 2 * half, h);
        set_rgb(cr, 0xFFC050, 0.85 - i * 0.13);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace make_assets
