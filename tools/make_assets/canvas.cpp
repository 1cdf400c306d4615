// Cairo drawing surfaces and the conversion of their pixels into BMP pictures.
#include "canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace make_assets {

// Wraps a Cairo image surface for drawing and turns the result into BMP pictures. Drawn pixels are
// first read into an RgbImage, either as they are or with thinly covered pixels marked in a key,
// or reduced to a one-bit mask. An RgbImage then becomes a 24-bit picture, or a palettised one
// through colour counting, median cut and error diffusion. Throughout, pure black stands for the
// keyed pixels, so drawn black is nudged to 1, 1, 1 where a key is in use. The small helpers at
// the end serve the drawing code.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // A context made on a failed surface carries that surface's error, so this one test covers
    // both creations.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo failed");
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Calls f(x, y, r, g, b, a) with Cairo's premultiplied channels for every pixel.
template <class F>
void for_each_pixel(const Canvas& canvas, F f) {
    // Cairo may hold back drawing; it must be flushed before the pixel memory is read directly.
    cairo_surface_flush(canvas.surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    // Rows are stepped by the stride, since Cairo may make them longer than the width needs.
    const int stride = cairo_image_surface_get_stride(canvas.surface());
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < canvas.width(); ++x) {
            // ARGB32 is a native-endian 32-bit word with alpha on top, so shifts find the channels
            // on either byte order.
            const std::uint32_t v = row[x];
            f(x, y, int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255), int(v >> 24));
        }
    }
}

// Starts with black pixels and a key of 0 everywhere, meaning that no pixel is keyed out yet.
RgbImage blank(const Canvas& canvas) {
    RgbImage img;
    img.width = canvas.width();
    img.height = canvas.height();
    img.pixels.resize(std::size_t(img.width) * img.height);
    img.key.assign(img.pixels.size(), 0);
    return img;
}

int distance2(const Rgb& a, int r, int g, int b) {
    // Weighted towards green, roughly as the eye is.
    const int dr = a.r - r, dg = a.g - g, db = a.b - b;
    // At most 9 * 255 * 255 = 585225, so it fits an int and stays below the 1 << 30 from which the
    // searches start.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

// Alpha is dropped: a premultiplied colour is already what the drawing looks like over black.
RgbImage opaque_pixels(const Canvas& canvas) {
    RgbImage img = blank(canvas);
    for_each_pixel(canvas, [&](int x, int y, int r, int g, int b, int) {
        img.pixels[std::size_t(y) * img.width + x] =
            Rgb{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
    });
    return img;
}

// Makes coverage all or nothing: pixels under half alpha are keyed out, the rest become opaque in
// their own colour, so soft edges do not darken.
RgbImage keyed_pixels(const Canvas& canvas) {
    RgbImage img = blank(canvas);
    for_each_pixel(canvas, [&](int x, int y, int r, int g, int b, int a) {
        const std::size_t i = std::size_t(y) * img.width + x;
        if (a < 128) {
            img.key[i] = 1;
            return;
        }
        // Undoes the premultiplication with rounding: channel 100 at alpha 200 gives (25500 + 100)
        // / 200 = 128. Alpha is at least 128 here, so the division cannot be by zero.
        auto un = [a](int c) { return std::uint8_t(std::min(255, (c * 255 + a / 2) / a)); };
        Rgb c{un(r), un(g), un(b)};
        // Drawn black would otherwise look the same as a keyed pixel once true_colour has written
        // the key as black.
        if (c.r == 0 && c.g == 0 && c.b == 0) c = Rgb{1, 1, 1};
        img.pixels[i] = c;
    });
    return img;
}

// Uses the same half-alpha threshold as keyed_pixels, so a mask and a keyed picture of one canvas
// agree on what is drawn.
std::vector<std::uint8_t> mask_bits(const Canvas& canvas) {
    std::vector<std::uint8_t> bits(std::size_t(canvas.width()) * canvas.height());
    for_each_pixel(canvas, [&](int x, int y, int, int, int, int a) {
        bits[std::size_t(y) * canvas.width() + x] = a >= 128 ? 1 : 0;
    });
    return bits;
}

BmpPicture true_colour(const RgbImage& image) {
    BmpPicture p;
    p.width = image.width;
    p.height = image.height;
    p.bits = 24;
    p.rgb = image.pixels;
    for (std::size_t i = 0; i < p.rgb.size(); ++i)
        if (image.key[i]) p.rgb[i] = Rgb{};
    return p;
}

namespace {

struct Weighted {
    Rgb colour;
    std::uint32_t count;
};

// Median cut: split the box with the widest weighted channel range at its weighted median.
std::vector<Rgb> median_cut(std::vector<Weighted> colours, std::size_t wanted) {
    // A half-open range of `colours`. The boxes together always cover the whole vector without
    // overlapping.
    struct Box {
        std::size_t begin, end;
    };
    auto channel = [](const Rgb& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
    auto spread = [&](const Box& box, int& widest) {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        std::uint64_t weight = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min<int>(lo[k], channel(colours[i].colour, k));
                hi[k] = std::max<int>(hi[k], channel(colours[i].colour, k));
            }
            weight += colours[i].count;
        }
        // The same channel weights as in distance2: a red range of 60 scores 180 and a green range
        // of 50 scores 200, so green is the one to split.
        const int scale[3] = {3, 4, 2};
        widest = 0;
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            const int s = (hi[k] - lo[k]) * scale[k];
            if (s > best) best = s, widest = k;
        }
        // Favour boxes that are both wide and well populated.
        return double(best) * std::sqrt(double(weight));
    };
    // `colours` must not be empty, because the averages below divide by each box's weight;
    // palettised checks this before calling.
    std::vector<Box> boxes{{0, colours.size()}};
    while (boxes.size() < wanted) {
        std::size_t pick = boxes.size();
        int pick_channel = 0;
        double pick_score = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            // A box with a single colour cannot be split. When only such boxes are left the loop
            // stops, and the palette comes out shorter than `wanted`.
            if (boxes[b].end - boxes[b].begin < 2) continue;
            int k;
            const double s = spread(boxes[b], k);
            if (s > pick_score) pick_score = s, pick = b, pick_channel = k;
        }
        if (pick == boxes.size()) break;
        Box box = boxes[pick];
        // Sorts only inside the box, so the ranges of the other boxes stay valid.
        std::stable_sort(colours.begin() + box.begin, colours.begin() + box.end,
                         [&](const Weighted& a, const Weighted& b) {
                             return channel(a.colour, pick_channel) <
                                    channel(b.colour, pick_channel);
                         });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
        std::uint64_t run = 0;
        std::size_t cut = box.begin;
        // Moves on while the colours passed hold at most half the weight: counts 1, 1, 6 total 8,
        // and the cut lands before the 6.
        while (cut < box.end - 1 && (run + colours[cut].count) * 2 <= total)
            run += colours[cut++].count;
        // A first colour with more than half the weight leaves the cut at the start; the clamp
        // keeps both halves non-empty.
        cut = std::clamp(cut, box.begin + 1, box.end - 1);
        boxes[pick] = Box{box.begin, cut};
        boxes.push_back(Box{cut, box.end});
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        std::uint64_t sum[3] = {0, 0, 0}, weight = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int k = 0; k < 3; ++k)
                sum[k] += std::uint64_t(channel(colours[i].colour, k)) * colours[i].count;
            weight += colours[i].count;
        }
        // The box's mean colour weighted by pixel count; adding half the weight rounds to nearest.
        palette.push_back(Rgb{std::uint8_t((sum[0] + weight / 2) / weight),
                              std::uint8_t((sum[1] + weight / 2) / weight),
                              std::uint8_t((sum[2] + weight / 2) / weight)});
    }
    // A few k-means rounds pull the entries to the centres of what they stand for.
    for (int round = 0; round < 4; ++round) {
        // Per entry: the weighted sums of red, green and blue, then the pixel count.
        std::vector<std::array<std::uint64_t, 4>> acc(palette.size(), {0, 0, 0, 0});
        for (const Weighted& w : colours) {
            std::size_t best = 0;
            int best_d = 1 << 30;
            for (std::size_t e = 0; e < palette.size(); ++e) {
                const int d = distance2(palette[e], w.colour.r, w.colour.g, w.colour.b);
                if (d < best_d) best_d = d, best = e;
            }
            acc[best][0] += std::uint64_t(w.colour.r) * w.count;
            acc[best][1] += std::uint64_t(w.colour.g) * w.count;
            acc[best][2] += std::uint64_t(w.colour.b) * w.count;
            acc[best][3] += w.count;
        }
        for (std::size_t e = 0; e < palette.size(); ++e) {
            const std::uint64_t n = acc[e][3];
            // An entry that no colour chose keeps its value, which also avoids dividing by zero.
            if (n == 0) continue;
            palette[e] =
                Rgb{std::uint8_t((acc[e][0] + n / 2) / n), std::uint8_t((acc[e][1] + n / 2) / n),
                    std::uint8_t((acc[e][2] + n / 2) / n)};
        }
    }
    return palette;
}

}  // namespace

// Counts the distinct unkeyed colours, lets median_cut choose the palette, then maps each pixel to
// its nearest entry while passing the error on to its neighbours. If any pixel is keyed, entry 0
// is reserved for it.
BmpPicture palettised(const RgbImage& image, int bits) {
    const std::size_t n = image.pixels.size();
    const bool keyed = std::find(image.key.begin(), image.key.end(), 1) != image.key.end();

    std::vector<std::uint32_t> packed;
    packed.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!image.key[i]) {
            const Rgb& c = image.pixels[i];
            packed.push_back(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
        }
    // Sorting brings equal colours together, so comparing with the last entry is enough to count
    // them.
    std::sort(packed.begin(), packed.end());
    std::vector<Weighted> colours;
    for (std::uint32_t v : packed) {
        if (!colours.empty()) {
            const Rgb& last = colours.back().colour;
            if ((std::uint32_t(last.r) << 16 | std::uint32_t(last.g) << 8 | last.b) == v) {
                ++colours.back().count;
                continue;
            }
        }
        colours.push_back(
            Weighted{Rgb{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}, 1});
    }

    const std::size_t size = std::size_t(1) << bits;
    // With a key, 4 bits leave 15 entries for real colours.
    const std::size_t first = keyed ? 1 : 0;
    BmpPicture p;
    p.width = image.width;
    p.height = image.height;
    p.bits = bits;
    if (keyed) p.palette.push_back(Rgb{});
    if (!colours.empty()) {
        for (Rgb c : median_cut(colours, size - first)) {
            // Keeps entry 0 the only pure black, so that a palette colour cannot be taken for the
            // key.
            if (keyed && c == Rgb{}) c = Rgb{1, 1, 1};
            p.palette.push_back(c);
        }
    }
    // Keyed pixels are skipped below and so keep index 0, the key's entry.
    p.index.assign(n, 0);

    // Errors in sixteenths of a level, two rows of them; diffused at 7/8 strength so flat areas
    // stay calm.
    const int w = image.width;
    // The error for column x is stored at x + 1.
    std::vector<std::array<int, 3>> err_this(w + 2), err_next(w + 2);
    for (int y = 0; y < image.height; ++y) {
        std::fill(err_next.begin(), err_next.end(), std::array<int, 3>{0, 0, 0});
        // Rows alternate in direction so that the error does not drift to one side and form
        // streaks.
        const bool forward = y % 2 == 0;
        for (int step = 0; step < w; ++step) {
            const int x = forward ? step : w - 1 - step;
            const std::size_t i = std::size_t(y) * w + x;
            if (image.key[i]) continue;
            const Rgb& c = image.pixels[i];
            const std::array<int, 3>& e = err_this[x + 1];
            // Clamping before the search keeps the error from piling up beyond what a colour can
            // show: 250 plus an error of 160 / 16 becomes 255, not 260.
            const int want[3] = {std::clamp(c.r + e[0] / 16, 0, 255),
                                 std::clamp(c.g + e[1] / 16, 0, 255),
                                 std::clamp(c.b + e[2] / 16, 0, 255)};
            // The search starts after the key entry, so a drawn pixel never turns into a keyed
            // one.
            std::size_t best = first;
            int best_d = 1 << 30;
            for (std::size_t k = first; k < p.palette.size(); ++k) {
                const int d = distance2(p.palette[k], want[0], want[1], want[2]);
                if (d < best_d) best_d = d, best = k;
            }
            p.index[i] = std::uint8_t(best);
            const Rgb& got = p.palette[best];
            // Wanting 100 and getting 92 gives 8 * 14 = 112. The pixel ahead receives 112 * 7 / 16
            // = 49, which shifts it by 49 / 16 = 3 levels.
            const int diff[3] = {(want[0] - got.r) * 14, (want[1] - got.g) * 14,
                                 (want[2] - got.b) * 14};  // 16 * 7/8
            const int ahead = forward ? 1 : -1;
            auto spread_to = [&](std::vector<std::array<int, 3>>& row, int yy, int xx, int weight) {
                // A share that would fall outside the row or on a keyed pixel is dropped, not
                // handed to another neighbour.
                if (xx < 0 || xx >= w || image.key[std::size_t(yy) * w + xx]) return;
                for (int k = 0; k < 3; ++k) row[xx + 1][k] += diff[k] * weight / 16;
            };
            // Floyd-Steinberg weights, mirrored through `ahead` on backward rows; the four shares
            // add up to 16.
            spread_to(err_this, y, x + ahead, 7);
            if (y + 1 < image.height) {
                spread_to(err_next, y + 1, x - ahead, 3);
                spread_to(err_next, y + 1, x, 5);
                spread_to(err_next, y + 1, x + ahead, 1);
            }
        }
        // The row below becomes the current one; the old row is cleared at the top of the next
        // pass.
        std::swap(err_this, err_next);
    }
    return p;
}

// Takes the colour as 0xRRGGBB and scales each channel to Cairo's 0..1 range.
void set_rgb(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, (rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0,
                          (rgb & 255) / 255.0, alpha);
}

void add_stop(cairo_pattern_t* pattern, double offset, std::uint32_t rgb, double alpha) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, (rgb >> 16 & 255) / 255.0,
                                      (rgb >> 8 & 255) / 255.0, (rgb & 255) / 255.0, alpha);
}

// Adds the outline to the path without painting it. The scale is undone before returning, so a
// later stroke has an even width. Neither radius may be zero, since Cairo rejects a scale that
// cannot be inverted.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without this, the arc would be joined by a line to the path's current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
}

// Takes over the caller's reference to the pattern, which must not be used afterwards. `preserve`
// keeps the path so that the same shape can be stroked next.
void fill_gradient(cairo_t* cr, cairo_pattern_t* pattern, bool preserve) {
    cairo_set_source(cr, pattern);
    preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

double Scatter::next() {
    // xorshift32: a fixed sequence on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // With a 32-bit state the top 24 bits over 2^24 give a value from 0 up to, but not including,
    // 1. A state of zero would yield zero for ever.
    return (state_ >> 8) / 16777216.0;
}

}  // namespace make_assets
