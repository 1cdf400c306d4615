// p1: a scarlet macaw in flight, facing right, on black; it crosses the tunnel scenes.
#include <cmath>
#include <numbers>

#include "canvas.h"
#include "pictures.h"

namespace make_assets {
namespace {

constexpr double kPi = std::numbers::pi;

std::uint32_t darker(std::uint32_t c, double f) {
    auto ch = [&](int s) { return std::uint32_t(((c >> s) & 255) * f) << s; };
    return ch(16) | ch(8) | ch(0);
}

// One feather from its base along `angle`: a long blade with a rounded tip, shaded from base
// to tip and edged so neighbours stay apart.
void feather(cairo_t* cr, double bx, double by, double angle, double length, double width,
             std::uint32_t base, std::uint32_t tip, double shade) {
    cairo_save(cr);
    cairo_translate(cr, bx, by);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -width * 0.5);
    cairo_curve_to(cr, length * 0.5, -width * 0.65, length * 0.9, -width * 0.5, length, 0);
    cairo_curve_to(cr, length * 0.9, width * 0.55, length * 0.5, width * 0.6, 0, width * 0.5);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, length, 0);
    add_stop(g, 0, darker(base, shade));
    add_stop(g, 1, darker(tip, shade));
    fill_gradient(cr, g, true);
    set_rgb(cr, darker(0x1A1040, shade));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    cairo_move_to(cr, 2, 0);
    cairo_line_to(cr, length * 0.85, 0);
    set_rgb(cr, darker(tip, shade * 0.6));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A raised wing: blue flight feathers fanning from the wrist, green and yellow coverts, red
// shoulder feathers over the arm.
void wing(cairo_t* cr, double sx, double sy, double wx, double wy, double spread, double shade) {
    for (int i = 0; i < 8; ++i) {  // primaries, outermost first
        const double a = -2.05 - spread * (7 - i) * 0.085;
        feather(cr, wx, wy, a, 92 - i * 5, 15, 0x1E5AD8, 0x2A2A9A, shade);
    }
    for (int i = 0; i < 7; ++i) {  // secondaries along the arm
        const double t = (i + 0.5) / 7;
        const double x = wx + (sx - wx) * t, y = wy + (sy - wy) * t;
        feather(cr, x, y, -2.55 - spread * 0.05 - t * 0.5, 70 - t * 18, 15, 0x2A8AE8, 0x2244B0,
                shade);
    }
    for (int i = 0; i < 8; ++i) {  // green then yellow coverts
        const double t = (i + 0.3) / 8;
        const double x = wx + (sx - wx) * t, y = wy + (sy - wy) * t;
        feather(cr, x, y, -2.35 - t * 0.55, 40 - t * 8, 13, 0xFFD22A, 0x58C040, shade);
    }
    for (int i = 0; i < 7; ++i) {  // scarlet shoulder feathers
        const double t = (i + 0.2) / 7;
        const double x = wx + (sx - wx) * t, y = wy + (sy - wy) * t;
        feather(cr, x + 3, y + 2, -2.5 - t * 0.5, 22, 12, 0xF0302A, 0xD81E1E, shade);
    }
}

}  // namespace

BmpPicture picture_p1() {
    Canvas canvas(256, 256);
    cairo_t* cr = canvas.cr();

    // The far wing, behind and in shadow.
    wing(cr, 168, 116, 172, 70, 0.8, 0.62);

    // The long tail, trailing down to the left.
    const double tails[][3] = {{2.62, 118, 12}, {2.52, 128, 14}, {2.72, 104, 11}};
    for (const auto& t : tails) {
        feather(cr, 112, 142, t[0], t[1] * 0.55, t[2], 0xE8281E, 0xE8281E, 1.0);
        const double x = 112 + t[1] * 0.5 * std::cos(t[0]), y = 142 + t[1] * 0.5 * std::sin(t[0]);
        feather(cr, x, y, t[0], t[1] * 0.5, t[2] * 0.85, 0xD8281E, 0x2A5AE0, 1.0);
    }

    // The body.
    cairo_new_path(cr);
    cairo_move_to(cr, 100, 150);
    cairo_curve_to(cr, 120, 158, 168, 150, 196, 126);
    cairo_curve_to(cr, 206, 112, 190, 96, 170, 104);
    cairo_curve_to(cr, 140, 114, 112, 128, 100, 150);
    cairo_close_path(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(150, 100, 150, 160);
    add_stop(body, 0, 0xFF5A3A);
    add_stop(body, 0.6, 0xE0201A);
    add_stop(body, 1, 0x9A1010);
    fill_gradient(cr, body, true);
    set_rgb(cr, 0x4A0808);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Legs tucked under.
    cairo_move_to(cr, 140, 148);
    cairo_curve_to(cr, 134, 156, 128, 158, 122, 157);
    set_rgb(cr, 0x5A5A6A);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);

    // The near wing, raised.
    wing(cr, 150, 124, 128, 72, 1.0, 1.0);

    // The head: red crown, bare white face, pale hooked beak.
    const double hx = 200, hy = 104;
    cairo_new_path(cr);
    cairo_arc(cr, hx, hy, 19, 0, 2 * kPi);
    cairo_pattern_t* head = cairo_pattern_create_radial(hx - 6, hy - 8, 2, hx, hy, 20);
    add_stop(head, 0, 0xFF7A50);
    add_stop(head, 1, 0xD8201A);
    fill_gradient(cr, head, true);
    set_rgb(cr, 0x4A0808);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, hx + 6, hy + 2);
    cairo_rotate(cr, 0.3);
    cairo_scale(cr, 11, 8);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    set_rgb(cr, 0xFFF8F0);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, hx + 1 + i * 3, hy + 6 - i);
        cairo_line_to(cr, hx + 7 + i * 3, hy + 7 - i);
        set_rgb(cr, 0xB04030, 0.7);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // Eye.
    cairo_arc(cr, hx + 5, hy - 2, 3.6, 0, 2 * kPi);
    set_rgb(cr, 0xFFE070);
    cairo_fill(cr);
    cairo_arc(cr, hx + 5, hy - 2, 2.2, 0, 2 * kPi);
    set_rgb(cr, 0x101010);
    cairo_fill(cr);
    cairo_arc(cr, hx + 4.3, hy - 2.8, 0.8, 0, 2 * kPi);
    set_rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    // Beak: the lower mandible dark, the upper pale and hooked.
    cairo_new_path(cr);
    cairo_move_to(cr, hx + 13, hy + 8);
    cairo_curve_to(cr, hx + 20, hy + 18, hx + 26, hy + 16, hx + 28, hy + 10);
    cairo_line_to(cr, hx + 16, hy + 4);
    cairo_close_path(cr);
    set_rgb(cr, 0x2A2A30);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, hx + 12, hy - 8);
    cairo_curve_to(cr, hx + 26, hy - 12, hx + 38, hy - 2, hx + 34, hy + 16);
    cairo_curve_to(cr, hx + 32, hy + 10, hx + 28, hy + 6, hx + 16, hy + 5);
    cairo_close_path(cr);
    cairo_pattern_t* beak = cairo_pattern_create_linear(hx + 12, hy - 8, hx + 34, hy + 12);
    add_stop(beak, 0, 0xFFF4E0);
    add_stop(beak, 1, 0xB8A890);
    fill_gradient(cr, beak, true);
    set_rgb(cr, 0x3A3030);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    return true_colour(keyed_pixels(canvas));
}

}  // namespace make_assets
