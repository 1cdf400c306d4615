// Three carved tiki masks for the photo wall, in colour and as framed 1-bit silhouettes.
#include <cmath>
#include <numbers>

#include "canvas.h"
#include "pictures.h"

namespace make_assets {
namespace {

// Draws a mask as layers of Cairo paths, back to front: crown, ears, then the face, which covers
// their inner edges. draw_mask takes its proportions from a Shape and its colours from an Inks, so
// the same drawing code serves the colour pictures and the silhouettes. Coordinates are in a space
// of about 256 units centred on x = 128; colour_mask and framed_mask scale that space onto their
// own canvases before drawing and convert the pixels afterwards. The steps share one context's
// current path and pen settings, so what one step leaves behind affects the next.
constexpr double kPi = std::numbers::pi;

// The crown and mouth code treats kTib as the final else, so a further mask would be drawn with
// feathers and a round mouth until it gets branches of its own.
enum class Mask { kMog, kRud, kTib };

// The colours a mask is carved and painted in; a silhouette uses white and black only.
struct Inks {
    // The ink tables fill these by position, so a new colour must be inserted at the same place in
    // each table.
    std::uint32_t wood_light, wood_mid, wood_dark, outline, accent, accent2, eye, pupil, mouth,
        teeth, tongue, crown_a, crown_b, crown_c;
    // Set for silhouettes: gradients become flat fills, and grain, highlights and other fine
    // details are left out.
    bool mono;
};

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

Inks colour_inks(Mask m) {
    switch (m) {
        case Mask::kMog:  // warm carved wood with a crown of leaves
            return {0xD89A58, 0xA8642E, 0x5E2E12, 0x2E1408, 0xE8462A, 0x2AB8A8, 0xFFF2D8, 0x1A0C06,
                    0x3A1206, 0xFFF8E8, 0xD83A3A, 0x3CC83A, 0x1E8A2E, 0xB8F04A, false};
        case Mask::kRud:  // fiery red with a crown of flames
            return {0xF07A48, 0xC0402A, 0x6E1A12, 0x360A08, 0xFFD040, 0x2A60E8, 0xFFF0C0, 0x200808,
                    0x3A0606, 0xFFFFF0, 0xFF6A8A, 0xFFE04A, 0xFF8A1E, 0xE8301E, false};
        case Mask::kTib:  // sea-green stone with a crown of feathers
            return {0x6ADCC8, 0x2A9A94, 0x0E4E56, 0x08262C, 0xFF5AA8, 0xFFC83A, 0xF0FFF8, 0x061A1E,
                    0x0A2A30, 0xFFFFFF, 0xFF7AA0, 0xFF4A9A, 0xFFC23A, 0x3AA8FF, false};
    }
    // Reached only by a value outside the enum; every ink is then 0, which is black.
    return {};
}

// Surfaces are white, while lines, openings and accents are black. Where a black accent would
// vanish on a black ground, the drawing code swaps in white itself.
Inks mono_inks() {
    return {kWhite, kWhite, kWhite, kBlack, kBlack, kBlack, kWhite, kBlack,
            kBlack, kWhite, kBlack, kWhite, kWhite, kWhite, true};
}

// top and bottom are y positions; the two halves are widths measured from the centre line x = 128,
// at the upper face and at the jaw.
struct Shape {
    double top, bottom, half_top, half_jaw;
};

// kMog is wider above (70 against 62), kRud is wider at the jaw (76 against 64), and kTib is the
// tallest and narrowest, 194 units high.
Shape shape_of(Mask m) {
    switch (m) {
        case Mask::kMog:
            return {62, 240, 70, 62};
        case Mask::kRud:
            return {70, 238, 64, 76};
        case Mask::kTib:
            return {52, 246, 54, 48};
    }
    return {};
}

// Replaces the current path with the closed face outline and leaves painting to the caller. It is
// widest at 28% of the height above and 78% at the jaw; for kMog, 178 units high, that is y =
// 111.8 and y = 200.8.
void face_path(cairo_t* cr, const Shape& s) {
    const double cx = 128, h = s.bottom - s.top;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, s.top);
    // The first pass runs down the right side from crown to chin, and the second climbs back up
    // the left through mirrored points. The order matters, as each curve starts where the last one
    // ended.
    for (int side = 1; side >= -1; side -= 2) {
        if (side == 1) {
            cairo_curve_to(cr, cx + s.half_top * 0.85, s.top, cx + s.half_top, s.top + 0.08 * h,
                           cx + s.half_top, s.top + 0.28 * h);
            cairo_curve_to(cr, cx + s.half_top, s.top + 0.5 * h, cx + s.half_jaw, s.top + 0.6 * h,
                           cx + s.half_jaw, s.top + 0.78 * h);
            cairo_curve_to(cr, cx + s.half_jaw, s.top + 0.96 * h, cx + 0.45 * s.half_jaw, s.bottom,
                           cx, s.bottom);
        } else {
            cairo_curve_to(cr, cx - 0.45 * s.half_jaw, s.bottom, cx - s.half_jaw, s.top + 0.96 * h,
                           cx - s.half_jaw, s.top + 0.78 * h);
            cairo_curve_to(cr, cx - s.half_jaw, s.top + 0.6 * h, cx - s.half_top, s.top + 0.5 * h,
                           cx - s.half_top, s.top + 0.28 * h);
            cairo_curve_to(cr, cx - s.half_top, s.top + 0.08 * h, cx - s.half_top * 0.85, s.top, cx,
                           s.top);
        }
    }
    cairo_close_path(cr);
}

// Fills the current path with a top-to-bottom blend, or flat in a silhouette.
void fill_blend(cairo_t* cr, const Inks& k, double y0, double y1, std::uint32_t a,
                std::uint32_t b) {
    // Only a counts here: b and the two heights are ignored, so callers pass the colour the
    // silhouette needs as a. The path is used up in both cases.
    if (k.mono) {
        set_rgb(cr, a);
        cairo_fill(cr);
        return;
    }
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    add_stop(g, 0, a);
    add_stop(g, 1, b);
    // fill_gradient releases g, so it must not be destroyed here as well.
    fill_gradient(cr, g);
}

// The crown grows from a point 30 units below the top of the head, so the face drawn later hides
// the roots near the centre.
void draw_crown(cairo_t* cr, Mask m, const Shape& s, const Inks& k) {
    const double cx = 128, base = s.top + 30;
    if (m == Mask::kMog) {
        // Leaves fanning up behind the head.
        for (int i = -3; i <= 3; ++i) {
            // y grows downwards, so -kPi / 2 points straight up. The steps of 0.36 radians put the
            // outermost leaves about 62 degrees to either side.
            const double a = -kPi / 2 + i * 0.36;
            const double len = 80 - std::abs(i) * 6;
            const double tx = cx + len * std::cos(a), ty = base + len * std::sin(a);
            // (nx, ny) is the unit vector across the leaf. The first curve bulges along it on the
            // way to the tip and the second bulges against it on the way back.
            const double nx = -std::sin(a), ny = std::cos(a), w = 15 - std::abs(i);
            cairo_new_path(cr);
            cairo_move_to(cr, cx, base);
            cairo_curve_to(cr, cx + (tx - cx) * 0.3 + nx * w, base + (ty - base) * 0.3 + ny * w,
                           cx + (tx - cx) * 0.8 + nx * w * 0.8,
                           base + (ty - base) * 0.8 + ny * w * 0.8, tx, ty);
            cairo_curve_to(cr, cx + (tx - cx) * 0.8 - nx * w * 0.8,
                           base + (ty - base) * 0.8 - ny * w * 0.8, cx + (tx - cx) * 0.3 - nx * w,
                           base + (ty - base) * 0.3 - ny * w, cx, base);
            // A negative odd i gives -1, which still counts as true, so the colours alternate
            // evenly on both sides of the middle leaf. In a silhouette the leaves merge into one
            // white fan.
            fill_blend(cr, k, base - 90, base, i % 2 ? k.crown_c : k.crown_a, k.crown_b);
            if (!k.mono) {
                cairo_move_to(cr, cx, base);
                cairo_line_to(cr, cx + (tx - cx) * 0.92, base + (ty - base) * 0.92);
                set_rgb(cr, k.crown_b);
                cairo_set_line_width(cr, 1.6);
                cairo_stroke(cr);
            }
        }
    } else if (m == Mask::kRud) {
        // Flames licking upwards.
        for (int i = -4; i <= 4; ++i) {
            // The flames shorten outwards while odd ones lose extra height, giving a ragged edge:
            // from the middle out, 76, 53, 58, 35 and 40 units. Each is 30 wide at a spacing of
            // 17, so neighbours overlap.
            const double x = cx + i * 17, len = 70 - std::abs(i) * 9 + (i % 2 ? -8 : 6);
            // Tips lean away from the middle, by up to 10 units at the ends.
            const double lean = i * 2.5;
            cairo_new_path(cr);
            cairo_move_to(cr, x - 15, base + 10);
            cairo_curve_to(cr, x - 14, base - len * 0.5, x + lean - 4, base - len * 0.7,
                           x + lean + 3, base - len);
            cairo_curve_to(cr, x + lean + 2, base - len * 0.6, x + 16, base - len * 0.45, x + 15,
                           base + 10);
            cairo_close_path(cr);
            fill_blend(cr, k, base - 75, base + 5, k.crown_a, k.crown_c);
        }
        // The bright cores need a loop of their own: drawn together with the flames, each would be
        // partly covered by the next flame.
        if (!k.mono) {
            for (int i = -4; i <= 4; ++i) {
                const double x = cx + i * 17, len = 40 - std::abs(i) * 5;
                cairo_new_path(cr);
                cairo_move_to(cr, x - 6, base + 8);
                cairo_curve_to(cr, x - 6, base - len * 0.5, x, base - len * 0.7, x + i * 1.5,
                               base - len);
                cairo_curve_to(cr, x + 2, base - len * 0.5, x + 7, base - len * 0.4, x + 6,
                               base + 8);
                set_rgb(cr, 0xFFF6B0);
                cairo_fill(cr);
            }
        }
    } else {
        // A fan of feathers, each with a dark eye near its tip.
        for (int i = -4; i <= 4; ++i) {
            const double a = -kPi / 2 + i * 0.27;
            const double len = 80 - std::abs(i) * 5;
            // The feather's centre lies 62% of the way out. With a half-length of 45%, the feather
            // runs from 17% to 107% of len.
            const double fx = cx + len * 0.62 * std::cos(a), fy = base + len * 0.62 * std::sin(a);
            cairo_save(cr);
            cairo_translate(cr, fx, fy);
            // From here x runs along the feather towards its tip, so the ellipse, gradient and
            // shaft are laid out as if it lay flat.
            cairo_rotate(cr, a);
            // Adding 4 keeps the remainder from going negative, so the three colours repeat in
            // order from the first feather to the last.
            const std::uint32_t c = (i + 4) % 3 == 0   ? k.crown_a
                                    : (i + 4) % 3 == 1 ? k.crown_b
                                                       : k.crown_c;
            ellipse(cr, 0, 0, len * 0.45, 11);
            if (k.mono) {
                set_rgb(cr, kWhite);
                cairo_fill(cr);
            } else {
                cairo_pattern_t* g = cairo_pattern_create_linear(-len * 0.45, 0, len * 0.45, 0);
                add_stop(g, 0, k.wood_dark);
                add_stop(g, 0.5, c);
                add_stop(g, 1, 0xFFFFFF);
                fill_gradient(cr, g);
                ellipse(cr, len * 0.22, 0, 6, 5);
                set_rgb(cr, 0x1A1040);
                cairo_fill(cr);
                ellipse(cr, len * 0.22, 0, 3, 2.5);
                set_rgb(cr, 0x3AE8FF);
                cairo_fill(cr);
                cairo_move_to(cr, -len * 0.45, 0);
                cairo_line_to(cr, len * 0.4, 0);
                set_rgb(cr, k.wood_dark, 0.6);
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
            }
            cairo_restore(cr);
        }
    }
}

// The ears reach in behind the face: for kMog the centre is 78 units out with a radius of 14, so
// the inner edge at 64 lies inside the upper half-width of 70.
void draw_ears(cairo_t* cr, Mask m, const Shape& s, const Inks& k) {
    const double h = s.bottom - s.top, y = s.top + 0.45 * h;
    for (int side = -1; side <= 1; side += 2) {
        const double x = 128 + side * (s.half_top + (m == Mask::kTib ? 4 : 8));
        // kRud has neither ears nor earrings.
        if (m == Mask::kRud) continue;
        ellipse(cr, x, y, 14, m == Mask::kTib ? 26 : 22);
        fill_blend(cr, k, y - 22, y + 22, k.wood_light, k.wood_dark);
        // The fill used up the path, so the ellipse is traced again for its outline.
        ellipse(cr, x, y, 14, m == Mask::kTib ? 26 : 22);
        set_rgb(cr, k.outline);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // Earrings.
        ellipse(cr, x, y + (m == Mask::kTib ? 34 : 28), 7, 7);
        // accent2 is black in a silhouette and would be lost against the black ground, hence
        // white.
        set_rgb(cr, k.mono ? kWhite : k.accent2);
        cairo_fill(cr);
        if (m == Mask::kTib) {
            ellipse(cr, x, y + 48, 5, 8);
            set_rgb(cr, k.mono ? kWhite : k.accent);
            cairo_fill(cr);
        }
    }
}

// Features are placed as fractions of the face's height and width, so they follow a change in
// Shape. Later parts paint over earlier ones: the nose goes over the eyes' inner edges, and the
// mouth's fill over its own outline.
void draw_face(cairo_t* cr, Mask m, const Shape& s, const Inks& k) {
    const double cx = 128, h = s.bottom - s.top;
    // The carved block with its grain and a darker rim.
    face_path(cr, s);
    fill_blend(cr, k, s.top, s.bottom, k.wood_light, k.wood_mid);
    if (!k.mono) {
        // The clip confines grain and rim to the face, and the saved state is needed to lift it
        // again.
        cairo_save(cr);
        face_path(cr, s);
        cairo_clip(cr);
        // A fixed seed gives each mask the same grain on every run. Each line draws four numbers,
        // for position, wave, opacity and width, so adding or reordering a draw changes the grain
        // that follows.
        Scatter rnd(m == Mask::kMog ? 11 : m == Mask::kRud ? 23 : 37);
        for (int i = 0; i < 26; ++i) {
            // The spread of 80 exceeds the widest half-width, 76, so the grain can reach both
            // edges; the clip cuts off the rest.
            const double x = cx + rnd.range(-80, 80), wave = rnd.range(2, 6);
            cairo_move_to(cr, x, s.top);
            cairo_curve_to(cr, x + wave, s.top + h * 0.33, x - wave, s.top + h * 0.66,
                           x + wave * 0.5, s.bottom);
            set_rgb(cr, k.wood_dark, rnd.range(0.12, 0.28));
            cairo_set_line_width(cr, rnd.range(0.8, 2));
            cairo_stroke(cr);
        }
        // Clear within the inner circle and darkening outwards. The inner circle sits 15 units
        // left and higher, so the shade gathers faster on the lower right.
        cairo_pattern_t* rim = cairo_pattern_create_radial(cx - 15, s.top + h * 0.4, h * 0.25, cx,
                                                           s.top + h * 0.5, h * 0.62);
        add_stop(rim, 0, k.wood_dark, 0);
        add_stop(rim, 1, k.wood_dark, 0.75);
        cairo_set_source(cr, rim);
        cairo_paint(cr);
        // This pattern is painted through the clip rather than filled into a path, so it is
        // released by hand.
        cairo_pattern_destroy(rim);
        cairo_restore(cr);
    }
    // Stroked after the clip is lifted; otherwise the outer half of the 4-unit line would be cut
    // away.
    face_path(cr, s);
    set_rgb(cr, k.outline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);

    // The forehead band: a carved zigzag.
    const double band = s.top + 0.16 * h, band_h = 0.09 * h;
    const double bw = s.half_top * 0.82;
    cairo_new_path(cr);
    cairo_rectangle(cr, cx - bw, band, 2 * bw, band_h);
    set_rgb(cr, k.outline);
    cairo_fill(cr);
    // With an odd number of teeth, both ends of the band get the same colour, accent2.
    const int teeth = 7;
    for (int i = 0; i < teeth; ++i) {
        const double x0 = cx - bw + 2 * bw * i / teeth, x1 = cx - bw + 2 * bw * (i + 1) / teeth;
        cairo_move_to(cr, x0 + 1.5, band + band_h - 2);
        cairo_line_to(cr, (x0 + x1) / 2, band + 2);
        cairo_line_to(cr, x1 - 1.5, band + band_h - 2);
        cairo_close_path(cr);
        // Both accents are black in a silhouette, the same as the band beneath, so the teeth turn
        // white there.
        set_rgb(cr, k.mono ? kWhite : (i % 2 ? k.accent : k.accent2));
        cairo_fill(cr);
    }

    // Brows.
    const double ey = s.top + (m == Mask::kTib ? 0.40 : 0.43) * h;
    const double ex = s.half_top * (m == Mask::kTib ? 0.46 : 0.45);
    const double er = s.half_top * (m == Mask::kTib ? 0.27 : 0.31);
    for (int side = -1; side <= 1; side += 2) {
        const double x = cx + side * ex;
        cairo_new_path(cr);
        if (m == Mask::kRud) {  // slanted down to the nose: a scowl
            cairo_move_to(cr, x + side * er * 1.2, ey - er * 1.55);
            cairo_line_to(cr, x - side * er * 1.3, ey - er * 0.75);
        } else {
            // Angles run clockwise on screen and 1.5 pi points up, so this arc passes over the top
            // of the eye.
            cairo_arc(cr, x, ey + er * 0.2, er * 1.45, kPi * 1.15, kPi * 1.85);
        }
        set_rgb(cr, k.outline);
        cairo_set_line_width(cr, 11);
        // The round cap stays in force for the later open lines, such as the lid line and the chin
        // carving.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The path is kept for a second, thinner stroke: 5 units over 11 leaves a dark edge of 3
        // on either side.
        cairo_stroke_preserve(cr);
        set_rgb(cr, k.mono ? kWhite : k.wood_light);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }

    // Eyes.
    for (int side = -1; side <= 1; side += 2) {
        const double x = cx + side * ex;
        ellipse(cr, x, ey, er + 4, er + 3);
        set_rgb(cr, k.outline);
        cairo_fill(cr);
        if (m == Mask::kTib) {  // heavy lids: half-closed, dreaming
            cairo_save(cr);
            // Clipping from just above the middle of the eye leaves the upper half in the outline
            // colour, which forms the lid.
            cairo_rectangle(cr, x - er - 6, ey - 1, 2 * er + 12, er + 8);
            cairo_clip(cr);
            ellipse(cr, x, ey, er, er * 0.85);
            set_rgb(cr, k.eye);
            cairo_fill(cr);
            ellipse(cr, x, ey + er * 0.25, er * 0.45, er * 0.45);
            set_rgb(cr, k.pupil);
            cairo_fill(cr);
            // The clip must go before the lid line is drawn, as half of that line lies above the
            // middle of the eye.
            cairo_restore(cr);
            cairo_move_to(cr, x - er - 2, ey);
            cairo_line_to(cr, x + er + 2, ey);
            set_rgb(cr, k.mono ? kBlack : k.accent);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        } else {
            ellipse(cr, x, ey, er, er * 0.9);
            set_rgb(cr, k.mono ? kWhite : k.accent2);
            cairo_fill(cr);
            ellipse(cr, x, ey, er * 0.72, er * 0.66);
            set_rgb(cr, k.eye);
            cairo_fill(cr);
            // The pupils shift towards the nose for kRud and outwards for kMog, by 2.4 and 2.2
            // units.
            const double look = m == Mask::kRud ? -side * er * 0.12 : side * er * 0.1;
            ellipse(cr, x + look, ey + 1, er * 0.36, er * 0.36);
            set_rgb(cr, k.pupil);
            cairo_fill(cr);
            if (!k.mono) {
                ellipse(cr, x + look - er * 0.12, ey - er * 0.1, er * 0.1, er * 0.1);
                set_rgb(cr, 0xFFFFFF);
                cairo_fill(cr);
            }
        }
    }

    // Nose: broad, with flared nostrils.
    const double ny = s.top + 0.62 * h, nw = s.half_top * (m == Mask::kTib ? 0.32 : 0.42);
    // The path is left open at the bridge, so the stroke draws no line across the top. The fill
    // uses the path up, so the same curves are traced again below; the two copies must be changed
    // together.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 5, ey - er * 0.6);
    cairo_curve_to(cr, cx - nw * 0.3, ny - 20, cx - nw * 1.1, ny - 6, cx - nw, ny + 4);
    cairo_curve_to(cr, cx - nw * 0.6, ny + 10, cx + nw * 0.6, ny + 10, cx + nw, ny + 4);
    cairo_curve_to(cr, cx + nw * 1.1, ny - 6, cx + nw * 0.3, ny - 20, cx + 5, ey - er * 0.6);
    fill_blend(cr, k, ey, ny + 10, k.wood_light, k.wood_mid);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 5, ey - er * 0.6);
    cairo_curve_to(cr, cx - nw * 0.3, ny - 20, cx - nw * 1.1, ny - 6, cx - nw, ny + 4);
    cairo_curve_to(cr, cx - nw * 0.6, ny + 10, cx + nw * 0.6, ny + 10, cx + nw, ny + 4);
    cairo_curve_to(cr, cx + nw * 1.1, ny - 6, cx + nw * 0.3, ny - 20, cx + 5, ey - er * 0.6);
    set_rgb(cr, k.outline);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, cx + side * nw * 0.45, ny + 2, nw * 0.2, 3.5);
        set_rgb(cr, k.outline);
        cairo_fill(cr);
    }

    // Mouth.
    const double my = s.top + 0.8 * h;
    if (m == Mask::kMog) {  // a wide grin full of teeth
        const double mw = s.half_jaw * 0.78;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - mw, my - 10);
        cairo_curve_to(cr, cx - mw * 0.5, my - 2, cx + mw * 0.5, my - 2, cx + mw, my - 10);
        cairo_curve_to(cr, cx + mw * 0.8, my + 22, cx - mw * 0.8, my + 22, cx - mw, my - 10);
        cairo_close_path(cr);
        set_rgb(cr, k.outline);
        cairo_set_line_width(cr, 6);
        // Half of the 6-unit line falls inside the mouth and is covered by the fill that follows,
        // leaving 3 units showing.
        cairo_stroke_preserve(cr);
        set_rgb(cr, k.mouth);
        cairo_fill(cr);
        // Nine teeth at steps of 0.2 mw, each 0.16 mw wide, so the dark mouth shows through gaps
        // of 0.04 mw, about 1.9 units.
        for (int i = -4; i <= 4; ++i) {
            const double x = cx + i * mw * 0.2;
            const double top = my - 6 + std::abs(i) * std::abs(i) * 0.22;
            cairo_rectangle(cr, x - mw * 0.08, top, mw * 0.16, 8);
            set_rgb(cr, k.teeth);
            cairo_fill(cr);
        }
        ellipse(cr, cx, my + 11, mw * 0.3, 4);
        set_rgb(cr, k.tongue);
        cairo_fill(cr);
    } else if (m == Mask::kRud) {  // roaring, tongue out
        const double mw = s.half_jaw * 0.7;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - mw, my - 12);
        cairo_curve_to(cr, cx - mw * 0.4, my - 20, cx + mw * 0.4, my - 20, cx + mw, my - 12);
        cairo_curve_to(cr, cx + mw * 0.9, my + 26, cx - mw * 0.9, my + 26, cx - mw, my - 12);
        cairo_close_path(cr);
        set_rgb(cr, k.outline);
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        set_rgb(cr, k.mouth);
        cairo_fill(cr);
        for (int side = -1; side <= 1; side += 2) {  // fangs
            // Each fang hangs from the upper lip, with its point 18 units below its outer corner.
            cairo_move_to(cr, cx + side * mw * 0.75, my - 12);
            cairo_line_to(cr, cx + side * mw * 0.55, my - 13);
            cairo_line_to(cr, cx + side * mw * 0.62, my + 6);
            cairo_close_path(cr);
            set_rgb(cr, k.teeth);
            cairo_fill(cr);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, cx - mw * 0.4, my + 2);
        // The curve's lowest point is (2 + 3 * 34 + 3 * 34 + 2) / 8 = 26 below my, while the mouth
        // ends at 16.5, so the tongue hangs out over the chin.
        cairo_curve_to(cr, cx - mw * 0.45, my + 34, cx + mw * 0.45, my + 34, cx + mw * 0.4, my + 2);
        cairo_close_path(cr);
        // In a silhouette the tongue is black like the mouth, and only the part hanging over the
        // white chin stands out.
        fill_blend(cr, k, my, my + 30, k.tongue, k.accent);
        if (!k.mono) {
            cairo_move_to(cr, cx, my + 6);
            cairo_line_to(cr, cx, my + 20);
            set_rgb(cr, 0x8A1030);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    } else {  // a small round mouth, whistling
        ellipse(cr, cx, my, 14, 16);
        set_rgb(cr, k.outline);
        cairo_fill(cr);
        ellipse(cr, cx, my, 9, 11);
        // In a silhouette the rings are black throughout and the mouth becomes one dark disc.
        set_rgb(cr, k.mono ? kBlack : k.accent);
        cairo_fill(cr);
        ellipse(cr, cx, my + 2, 5, 6);
        set_rgb(cr, k.mouth);
        cairo_fill(cr);
        // Painted cheek marks.
        for (int side = -1; side <= 1; side += 2)
            for (int j = 0; j < 3; ++j) {
                // Three short bars on each cheek at my - 24, my - 17 and my - 10; they start about
                // 21 units from the centre line, clear of the mouth's 14.
                const double x = cx + side * s.half_jaw * 0.6, y = my - 24 + j * 7;
                cairo_move_to(cr, x - 8, y);
                cairo_line_to(cr, x + 8, y);
                set_rgb(cr, k.mono ? kBlack : k.accent2);
                cairo_set_line_width(cr, 3);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
            }
    }
    // The chin carving.
    cairo_move_to(cr, cx - s.half_jaw * 0.35, s.bottom - 10);
    cairo_curve_to(cr, cx - 10, s.bottom - 4, cx + 10, s.bottom - 4, cx + s.half_jaw * 0.35,
                   s.bottom - 10);
    set_rgb(cr, k.outline);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// The order is fixed: the face has to come last to cover the roots of the crown and the inner
// edges of the ears.
void draw_mask(cairo_t* cr, Mask m, const Inks& k) {
    const Shape s = shape_of(m);
    draw_crown(cr, m, s, k);
    draw_ears(cr, m, s, k);
    draw_face(cr, m, s, k);
}

BmpPicture colour_mask(Mask m, int bits) {
    Canvas canvas(256, 256);
    cairo_t* cr = canvas.cr();
    // Read from the last call back: the point (128, 120) moves to the origin, shrinks to 92% and
    // lands in the middle. The shrinking keeps tall crowns on the canvas: kTib's middle feather
    // reaches y = -3.6, which becomes 14.3.
    cairo_translate(cr, 128, 128);
    cairo_scale(cr, 0.92, 0.92);
    cairo_translate(cr, -128, -120);
    draw_mask(cr, m, colour_inks(m));
    // Nothing paints the ground around the mask, so it stays transparent and becomes key.
    RgbImage img = keyed_pixels(canvas);
    return bits == 24 ? true_colour(img) : palettised(img, bits);
}

// The mask small and bright inside a double frame with corner studs, on the darker green.
BmpPicture framed_mask(Mask m) {
    Canvas canvas(128, 128);
    cairo_t* cr = canvas.cr();
    set_rgb(cr, kBlack);
    cairo_paint(cr);
    set_rgb(cr, kWhite);
    cairo_set_line_width(cr, 3);
    // The half-unit offsets line the edges up with whole pixels: 3 units around 2.5 cover 1 to 4,
    // and 1 unit around 7.5 covers 7 to 8, so the frame stays crisp.
    cairo_rectangle(cr, 2.5, 2.5, 123, 123);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 7.5, 7.5, 113, 113);
    cairo_stroke(cr);
    for (int cy = 0; cy < 2; ++cy)
        for (int cx = 0; cx < 2; ++cx) {
            ellipse(cr, 8 + cx * 112, 8 + cy * 112, 5, 5);
            cairo_fill(cr);
        }
    cairo_save(cr);
    cairo_translate(cr, 64, 66);
    // At 38% the tallest mask, kTib, spans about y = 16 to 111, inside the inner frame at 7.5 and
    // 120.5.
    cairo_scale(cr, 0.38, 0.38);
    cairo_translate(cr, -128, -128);
    draw_mask(cr, m, mono_inks());
    cairo_restore(cr);
    BmpPicture p;
    p.width = 128;
    p.height = 128;
    p.bits = 1;
    // Entry 0 is the dark ground and entry 1 the bright ink; the test below relies on this order.
    p.palette = {Rgb{5, 80, 5}, Rgb{16, 255, 16}};
    const RgbImage img = opaque_pixels(canvas);
    p.index.resize(img.pixels.size());
    // Only black and white were drawn, so the pixels are grey and one channel is enough. Smoothed
    // edge pixels go to whichever side of 128 they fall on.
    for (std::size_t i = 0; i < img.pixels.size(); ++i) p.index[i] = img.pixels[i].g >= 128;
    return p;
}

}  // namespace

// The depths given here and below, and the canvas sizes, must agree with the asset table, which is
// checked before a picture is written.
BmpPicture picture_mog() {
    return colour_mask(Mask::kMog, 24);
}
BmpPicture picture_rud() {
    return colour_mask(Mask::kRud, 8);
}
BmpPicture picture_tib() {
    return colour_mask(Mask::kTib, 8);
}
BmpPicture picture_forestmo() {
    return framed_mask(Mask::kMog);
}
BmpPicture picture_forestru() {
    return framed_mask(Mask::kRud);
}
BmpPicture picture_forestti() {
    return framed_mask(Mask::kTib);
}

}  // namespace make_assets
