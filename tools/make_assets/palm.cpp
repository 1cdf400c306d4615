// Palm trees, in colour or as silhouettes, for the palm picture and the two paintings.
#include "palm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace make_assets {
namespace {

constexpr double kPi = std::numbers::pi;

// A frond along a drooping rib from (x0, y0): leaflets on both sides, shortening to the tip.
void draw_frond(cairo_t* cr, double x0, double y0, double angle, double length, double droop,
                const PalmColours& c) {
    const int kSteps = 15;
    auto rib = [&](double t, double& x, double& y, double& dir) {
        // The rib leaves at `angle` and bends down as it goes.
        dir = angle + droop * t * t;
        const double a1 = angle + droop * t * t / 3;
        x = x0 + length * t * std::cos(a1);
        y = y0 + length * t * std::sin(a1);
    };
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        for (int i = 1; i <= kSteps; ++i) {
            const double t = double(i) / kSteps;
            double x, y, dir;
            rib(t, x, y, dir);
            const double leaf = length * 0.34 * std::sin(kPi * std::min(1.0, t * 1.15)) + 2;
            const double back = dir + side * 1.05 + 0.35;  // leaflets sweep back and hang down
            const double w = length * 0.045 + 0.7;
            const double tx = x + leaf * std::cos(back), ty = y + leaf * std::sin(back);
            cairo_move_to(cr, x - w * std::cos(dir), y - w * std::sin(dir));
            cairo_curve_to(cr, x + leaf * 0.5 * std::cos(back - side * 0.25),
                           y + leaf * 0.5 * std::sin(back - side * 0.25), tx, ty, tx, ty);
            cairo_curve_to(cr, tx, ty, x + leaf * 0.45 * std::cos(back + side * 0.1),
                           y + leaf * 0.45 * std::sin(back + side * 0.1), x + w * std::cos(dir),
                           y + w * std::sin(dir));
            cairo_close_path(cr);
        }
        if (c.flat) {
            set_rgb(cr, c.frond_dark);
        } else {
            cairo_pattern_t* g = cairo_pattern_create_radial(x0, y0, 0, x0, y0, length * 1.2);
            add_stop(g, 0, side < 0 ? c.frond_light : c.frond_dark);
            add_stop(g, 1, c.frond_dark);
            cairo_set_source(cr, g);
            cairo_pattern_destroy(g);
        }
        cairo_fill(cr);
    }
    // The rib itself.
    cairo_new_path(cr);
    for (int i = 0; i <= kSteps; ++i) {
        double x, y, dir;
        rib(double(i) / kSteps, x, y, dir);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    set_rgb(cr, c.flat ? c.frond_dark : c.frond_light);
    cairo_set_line_width(cr, length * 0.03 + 0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

}  // namespace

// A palm whose trunk rises from (bx, by) to its crown at (tx, ty), bowing sideways by `bow`.
void draw_palm(cairo_t* cr, double bx, double by, double tx, double ty, double bow, double trunk,
               double frond, const PalmColours& c, std::uint32_t seed) {
    const int kRings = 18;
    const double mx = (bx + tx) / 2 + bow, my = (by + ty) / 2;
    auto point = [&](double t, double& x, double& y) {
        const double u = 1 - t;
        x = u * u * bx + 2 * u * t * mx + t * t * tx;
        y = u * u * by + 2 * u * t * my + t * t * ty;
    };
    // The trunk, segment by segment, tapering upwards.
    for (int i = 0; i < kRings; ++i) {
        const double t0 = double(i) / kRings, t1 = double(i + 1) / kRings;
        double x0, y0, x1, y1;
        point(t0, x0, y0);
        point(t1, x1, y1);
        const double w0 = trunk * (1 - 0.45 * t0), w1 = trunk * (1 - 0.45 * t1);
        const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
        const double nx = -dy / len, ny = dx / len;
        cairo_new_path(cr);
        cairo_move_to(cr, x0 + nx * w0, y0 + ny * w0);
        cairo_line_to(cr, x1 + nx * w1 * 1.12, y1 + ny * w1 * 1.12);
        cairo_line_to(cr, x1 - nx * w1 * 1.12, y1 - ny * w1 * 1.12);
        cairo_line_to(cr, x0 - nx * w0, y0 - ny * w0);
        cairo_close_path(cr);
        if (c.flat) {
            set_rgb(cr, c.trunk_dark);
        } else {
            cairo_pattern_t* g =
                cairo_pattern_create_linear(x0 + nx * w0, y0 + ny * w0, x0 - nx * w0, y0 - ny * w0);
            add_stop(g, 0, c.trunk_dark);
            add_stop(g, 0.35, c.trunk_light);
            add_stop(g, 1, c.trunk_dark);
            cairo_set_source(cr, g);
            cairo_pattern_destroy(g);
        }
        cairo_fill(cr);
    }
    // Fronds all round the crown, the upper ones shorter.
    Scatter rnd(seed);
    // Angles in screen terms (y down): 0 points right, -pi/2 straight up. A frond bends down
    // towards its own side, the raised ones least.
    const double angles[] = {-2.75, -2.25, -1.85, -1.3, -0.9, -0.4, 0.15, 2.95, 2.6};
    for (double a : angles) {
        const double side = std::cos(a) < 0 ? -1 : 1;
        const double raised = std::abs(a + kPi / 2) < 0.5;
        const double len = frond * rnd.range(0.85, 1.1) * (raised ? 0.75 : 1);
        draw_frond(cr, tx, ty, a, len, side * (raised ? 0.7 : 1.2), c);
    }
    if (!c.flat) {
        for (int i = 0; i < 3; ++i) {
            ellipse(cr, tx + (i - 1) * trunk * 0.8, ty + trunk * (0.9 + 0.4 * (i == 1)),
                    trunk * 0.6, trunk * 0.6);
            set_rgb(cr, c.nut);
            cairo_fill(cr);
        }
    }
}

}  // namespace make_assets
