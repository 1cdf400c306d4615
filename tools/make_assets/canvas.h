// Cairo drawing surfaces for the pictures and their conversion into BMP-ready pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "bmp_writer.h"

namespace make_assets {

// A transparent ARGB drawing surface with its Cairo context; anti-aliased drawing throughout.
class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Colours with a key mask: key pixels are written as pure black, the colour the demo leaves
// transparent, and no other pixel may end up pure black.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    std::vector<std::uint8_t> key;  // 1 where the pixel is transparent
};

// The canvas composed over black: for full pictures that have no transparent parts.
RgbImage opaque_pixels(const Canvas& canvas);

// Pixels less than half covered become key; the rest keep their own colour (un-premultiplied,
// so the edge of a sprite gets no dark fringe), lifted off pure black.
RgbImage keyed_pixels(const Canvas& canvas);

// Coverage of at least half sets the bit: for the 1-bit masks.
std::vector<std::uint8_t> mask_bits(const Canvas& canvas);

BmpPicture true_colour(const RgbImage& image);

// Palettised picture of 2^bits colours: a median-cut palette refined by a few k-means rounds,
// then Floyd-Steinberg error diffusion (serpentine). Key pixels take entry 0, pure black, and
// neither receive nor pass on diffused error; no other pixel maps to entry 0.
BmpPicture palettised(const RgbImage& image, int bits);

// Shorthands for drawing.
void set_rgb(cairo_t* cr, std::uint32_t rgb, double alpha = 1.0);
void add_stop(cairo_pattern_t* pattern, double offset, std::uint32_t rgb, double alpha = 1.0);
// A closed ellipse of its own in the current path, centred on (cx, cy).
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Fills the current path with `pattern` (keeping the path when `preserve`) and releases it.
void fill_gradient(cairo_t* cr, cairo_pattern_t* pattern, bool preserve = false);

// A small deterministic random sequence for scattered details (stars, sparkles, grain).
class Scatter {
  public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    double next();  // uniform in [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

  private:
    std::uint32_t state_;
};

}  // namespace make_assets
