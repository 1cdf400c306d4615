// Sharp scaling: tables per axis, and rows spread across with whole vectors where the shown
// width is a whole multiple of the picture's (always, once the window is the picture's width or
// wider).
#include "host/native/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/simd.h"

namespace host {

std::vector<AxisStep> sharp_axis(int source, int shown) {
    std::vector<AxisStep> steps(std::size_t(std::max(shown, 0)));
    if (source <= 0) return steps;
    const int k = std::max(1, (shown + source - 1) / source);
    const int big = source * k;
    for (int o = 0; o < shown; ++o) {
        const double c = std::clamp((o + 0.5) * big / shown - 0.5, 0.0, double(big - 1));
        const int e = int(c);
        const int a = e / k, b = std::min(e + 1, big - 1) / k;
        steps[std::size_t(o)] = {a, a == b ? 0u : unsigned(std::lround((c - e) * 256))};
    }
    return steps;
}

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Two pixels mixed with weight w (0..256) for y, opaque.
inline std::uint32_t blend(std::uint32_t x, std::uint32_t y, unsigned w) {
    const std::uint32_t rb = ((x & 0xFF00FF) * (256 - w) + (y & 0xFF00FF) * w + 0x800080) >> 8;
    const std::uint32_t g = ((x & 0x00FF00) * (256 - w) + (y & 0x00FF00) * w + 0x008000) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00) | kOpaque;
}

// out = rows a and b mixed with weight w (0..256) for b, byte by byte, opaque. Byte lanes, so
// the compiler keeps the row in vector registers.
void blend_rows(const std::uint8_t* a, const std::uint8_t* b, unsigned w, int width,
                std::uint8_t* out) {
    const std::size_t n = std::size_t(width) * 4;
    if (w == 0) {
        std::memcpy(out, a, n);
    } else {
        const unsigned keep = 256 - w;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::uint8_t((a[i] * keep + b[i] * w + 128) >> 8);
    }
    for (std::size_t i = 3; i < n; i += 4) out[i] = 0xFF;
}

// One shown row from a row already mixed vertically (opaque), through the steps across.
void across_by_steps(const std::uint8_t* row, int width, const std::vector<AxisStep>& across,
                     std::uint8_t* out) {
    for (std::size_t x = 0; x < across.size(); ++x) {
        const AxisStep h = across[x];
        std::uint32_t c, d;
        std::memcpy(&c, row + std::size_t(h.index) * 4, 4);
        if (h.next) {
            std::memcpy(&d, row + std::size_t(std::min(h.index + 1, width - 1)) * 4, 4);
            c = blend(c, d, h.next);
        }
        std::memcpy(out + x * 4, &c, 4);
    }
}

inline std::uint32_t opaque_pixel(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v | kOpaque;
}

// Each of `width` pixels of `row` n times over, opaque; exactly width x n pixels are written.
void spread(const std::uint8_t* row, int width, int n, std::uint8_t* out) {
    int x = 0;
#if SUNRISE_SIMD_SSE2
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    auto four = [&](int at) {
        return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * at)),
                            opaque);
    };
    auto put = [](std::uint8_t* at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
    };
    switch (n) {
        case 1:
            for (; x + 4 <= width; x += 4, out += 16) put(out, four(x));
            break;
        case 2:
            for (; x + 4 <= width; x += 4, out += 32) {
                const __m128i v = four(x);
                put(out, _mm_unpacklo_epi32(v, v));
                put(out + 16, _mm_unpackhi_epi32(v, v));
            }
            break;
        case 3:
            for (; x + 4 <= width; x += 4, out += 48) {
                const __m128i v = four(x);
                put(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
                put(out + 16, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
                put(out + 32, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
            }
            break;
        case 4:
            for (; x + 4 <= width; x += 4, out += 64) {
                const __m128i v = four(x);
                put(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0)));
                put(out + 16, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
                put(out + 32, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
                put(out + 48, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
            }
            break;
        default:
            // Whole vectors of one pixel; a run's last vector reaches up to three pixels into
            // the next run, which is written after it. The last pixel of the row is left to
            // the exact loop below, so nothing is written past the row.
            for (; x + 1 < width; ++x, out += 4 * std::size_t(n)) {
                const __m128i run = _mm_set1_epi32(int(opaque_pixel(row + 4 * x)));
                for (int i = 0; i < n; i += 4) put(out + 4 * i, run);
            }
    }
#endif
    for (; x < width; ++x) {
        const std::uint32_t v = opaque_pixel(row + 4 * x);
        for (int i = 0; i < n; ++i, out += 4) std::memcpy(out, &v, 4);
    }
}

// A finished row into its place. The result goes to another reader (the window's surface to the
// display server, a texture to the renderer), so its bytes are streamed past the caches: no
// reads of what they replace, and the caches are left to the show.
void put_row(std::uint8_t* out, const std::uint8_t* row, std::size_t n) {
#if SUNRISE_SIMD_SSE2
    const std::size_t head = std::min(n, (16 - (reinterpret_cast<std::uintptr_t>(out) & 15)) & 15);
    std::memcpy(out, row, head);
    std::size_t i = head;
    for (; i + 16 <= n; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
    std::memcpy(out + i, row + i, n - i);
#else
    std::memcpy(out, row, n);
#endif
}

}  // namespace

void SharpScaler::prepare(int source_width, int source_height, int shown_width, int shown_height) {
    if (source_width == source_w_ && source_height == source_h_ && shown_width == shown_w_ &&
        shown_height == shown_h_)
        return;
    source_w_ = source_width;
    source_h_ = source_height;
    shown_w_ = shown_width;
    shown_h_ = shown_height;
    across_ = sharp_axis(source_width, shown_width);
    down_ = sharp_axis(source_height, shown_height);
    factor_ = source_width > 0 && shown_width % source_width == 0 ? shown_width / source_width : 0;
    blended_.assign(std::size_t(std::max(source_width, 0)) * 4, 0);
    row_.assign(std::size_t(std::max(shown_width, 0)) * 4, 0);
}

void SharpScaler::make_row(const std::uint8_t* source, AxisStep v) {
    const std::size_t stride = std::size_t(source_w_) * 4;
    const std::uint8_t* a = source + std::size_t(v.index) * stride;
    const std::uint8_t* row = a;
    if (v.next != 0 || factor_ == 0) {
        const std::uint8_t* b = source + std::size_t(std::min(v.index + 1, source_h_ - 1)) * stride;
        blend_rows(a, b, v.next, source_w_, blended_.data());
        row = blended_.data();
    }
    if (factor_ != 0)
        spread(row, source_w_, factor_, row_.data());
    else
        across_by_steps(row, source_w_, across_, row_.data());
    row_is_ = v;
}

void SharpScaler::scale(const std::uint8_t* source, std::uint8_t* out, std::size_t pitch) {
    scale_changed(source, nullptr, out, pitch, written_);
}

void SharpScaler::scale_changed(const std::uint8_t* source, const std::uint8_t* changed,
                                std::uint8_t* out, std::size_t pitch, std::vector<Rows>& written) {
    written.clear();
    if (source_w_ <= 0 || source_h_ <= 0 || shown_w_ <= 0) return;
    const std::size_t shown_bytes = std::size_t(shown_w_) * 4;
    row_is_.reset();
    for (int y = 0; y < shown_h_; ++y) {
        const AxisStep v = down_[std::size_t(y)];
        if (changed && !changed[v.index] &&
            (v.next == 0 || !changed[std::min(v.index + 1, source_h_ - 1)]))
            continue;
        // Rows of one enlarged source row are the same bytes: the row made for the first is put
        // again.
        if (!row_is_ || row_is_->index != v.index || row_is_->next != v.next) make_row(source, v);
        put_row(out + std::size_t(y) * pitch, row_.data(), shown_bytes);
        if (!written.empty() && written.back().end == y)
            ++written.back().end;
        else
            written.push_back({y, y + 1});
    }
#if SUNRISE_SIMD_SSE2
    _mm_sfence();  // the streamed bytes are in place before the reader is told
#endif
}

namespace reference {

void sharp_scale(const std::uint8_t* source, int source_width, int source_height, int shown_width,
                 int shown_height, std::uint8_t* out, std::size_t pitch) {
    if (source_width <= 0 || source_height <= 0) return;
    const std::vector<AxisStep> across = sharp_axis(source_width, shown_width);
    const std::vector<AxisStep> down = sharp_axis(source_height, shown_height);
    const std::size_t stride = std::size_t(source_width) * 4;
    std::vector<std::uint8_t> row(stride);
    for (int y = 0; y < shown_height; ++y) {
        const AxisStep v = down[std::size_t(y)];
        blend_rows(source + std::size_t(v.index) * stride,
                   source + std::size_t(std::min(v.index + 1, source_height - 1)) * stride, v.next,
                   source_width, row.data());
        across_by_steps(row.data(), source_width, across, out + std::size_t(y) * pitch);
    }
}

}  // namespace reference

}  // namespace host
