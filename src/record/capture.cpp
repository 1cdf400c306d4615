// The capture: the card's picture after each presentation, scaled with crisp pixels, and the
// samples of each tick, written to the encoder in step.
#include "record/capture.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"
#include "platform/timing.h"

namespace record {

namespace {

using platform::kMixRate;
using platform::kPitHz;
using platform::kTickPeriod;

constexpr int kLeastLines = 1080;
// Room past the rows for the vector stores that end a run of copies of one pixel.
constexpr std::size_t kRunSlack = 16;
// Before the capture's first frame only this much of what the music plays is kept.
constexpr std::size_t kKeptBeforeStart = 2 * kMixRate;

}  // namespace

int default_capture_scale(bool square_pixels) {
    const int lines_per_scale = square_pixels ? 200 : 240;
    return (kLeastLines + lines_per_scale - 1) / lines_per_scale;
}

ScaledSize capture_size(int scale, bool square_pixels) {
    return {320 * scale, (square_pixels ? 200 : 240) * scale};
}

const std::uint8_t* ScaledPicture::line(int y) const {
    const int row = row_of_line[std::size_t(y)];
    return rows.data() + std::size_t(row + 1) * std::size_t(size.width) * 4;
}

namespace reference {

void scale_picture(const host::Picture& picture, int scale, ScaledSize size, ScaledPicture& out) {
    out.size = size;
    const std::size_t pitch = std::size_t(size.width) * 4;
    const int height = std::max(picture.height, 0);
    // Row -1, first, is the black line for whatever the picture does not cover.
    out.rows.resize(pitch * std::size_t(height + 1));
    std::fill_n(out.rows.begin(), pitch, std::uint8_t(0));
    out.row_of_line.assign(std::size_t(std::max(size.height, 0)), -1);
    if (picture.width <= 0 || height == 0) return;
    const int across = std::min(picture.width, (size.width + scale - 1) / scale);
    int line = 0;
    for (int row = 0; row < height; ++row) {
        // Line y shows the row its centre falls in: y + 0.5 < (row + 1) x lines / rows. For the
        // sizes here the product is never a half, so rounding (row + 1) x lines / rows to
        // nearest gives the first line past the row.
        const int end =
            std::min(size.height, int((std::int64_t(row + 1) * size.height + height / 2) / height));
        for (int y = line; y < end; ++y) out.row_of_line[std::size_t(y)] = row;
        line = std::max(line, end);
        const std::uint8_t* source = picture.bgrx.data() + std::size_t(row) * picture.width * 4;
        std::uint8_t* first = out.rows.data() + std::size_t(row + 1) * pitch;
        std::uint8_t* dst = first;
        std::uint8_t* const row_end = first + pitch;
        for (int x = 0; x < across; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, source + std::size_t(x) * 4, 4);
            pixel &= 0x00FFFFFFu;
            for (int i = 0; i < scale && dst < row_end; ++i, dst += 4) std::memcpy(dst, &pixel, 4);
        }
        std::fill(dst, row_end, std::uint8_t(0));
    }
}

}  // namespace reference

void scale_picture(const host::Picture& picture, int scale, ScaledSize size, ScaledPicture& out) {
#if SUNRISE_SIMD_SSE2
    out.size = size;
    const std::size_t pitch = std::size_t(size.width) * 4;
    const int height = std::max(picture.height, 0);
    // As the plain loop, with room past the last row for the whole vectors that end each
    // pixel's run: a store may reach up to 12 bytes past its run, into bytes written later (the
    // next run, the row's black end, the next row) or into this room.
    out.rows.resize(pitch * std::size_t(height + 1) + kRunSlack);
    std::fill_n(out.rows.begin(), pitch, std::uint8_t(0));
    out.row_of_line.assign(std::size_t(std::max(size.height, 0)), -1);
    if (picture.width <= 0 || height == 0) return;
    const int across = std::min(picture.width, (size.width + scale - 1) / scale);
    // The pixels whose `scale` copies all fit in the line.
    const int whole = std::min(across, size.width / scale);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int line = 0;
    for (int row = 0; row < height; ++row) {
        const int end =
            std::min(size.height, int((std::int64_t(row + 1) * size.height + height / 2) / height));
        for (int y = line; y < end; ++y) out.row_of_line[std::size_t(y)] = row;
        line = std::max(line, end);
        const std::uint8_t* source = picture.bgrx.data() + std::size_t(row) * picture.width * 4;
        std::uint8_t* dst = out.rows.data() + std::size_t(row + 1) * pitch;
        std::uint8_t* const row_end = dst + pitch;
        int x = 0;
        if (scale == 1) {
            for (; x + 4 <= whole; x += 4, dst += 16) {
                const __m128i four =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_and_si128(four, colour));
            }
        }
        for (; x < whole; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, source + std::size_t(x) * 4, 4);
            const __m128i run = _mm_set1_epi32(int(pixel & 0x00FFFFFFu));
            for (int i = 0; i < scale; i += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), run);
            dst += 4 * scale;
        }
        for (; x < across; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, source + std::size_t(x) * 4, 4);
            pixel &= 0x00FFFFFFu;
            for (int i = 0; i < scale && dst < row_end; ++i, dst += 4) std::memcpy(dst, &pixel, 4);
        }
        std::fill(dst, row_end, std::uint8_t(0));
    }
#else
    reference::scale_picture(picture, scale, size, out);
#endif
}

std::vector<std::uint8_t> expand(const ScaledPicture& scaled) {
    const std::size_t pitch = std::size_t(scaled.size.width) * 4;
    std::vector<std::uint8_t> out(pitch * std::size_t(scaled.size.height));
    for (int y = 0; y < scaled.size.height; ++y)
        std::memcpy(out.data() + std::size_t(y) * pitch, scaled.line(y), pitch);
    return out;
}

std::uint64_t tick_of_output_frame(std::uint64_t j, std::uint32_t fps) {
    if (fps >= 70) return j;
    return std::uint64_t((unsigned __int128)(j)*kPitHz / (std::uint64_t(fps) * kTickPeriod));
}

Capture::Capture(const CaptureSettings& settings, host::Pc& pc, host::ModulePlayer& music,
                 const host::InputFiles& inputs, host::Outputs& outputs)
    : settings_(settings), pc_(pc), music_(music) {
    if (settings_.scale <= 0) settings_.scale = default_capture_scale(settings_.square_pixels);
    size_ = capture_size(settings_.scale, settings_.square_pixels);
    EncoderSettings e;
    e.output = settings_.path;
    video_form_of(settings_.path, e.form);
    e.width = size_.width;
    e.height = size_.height;
    if (settings_.fps >= 70) {
        e.rate_numerator = kPitHz;
        e.rate_denominator = kTickPeriod;
    } else {
        e.rate_numerator = settings_.fps;
    }
    encoder_ = std::make_unique<Encoder>(e, inputs, outputs);
    music_.set_sample_sink(this);
}

Capture::~Capture() {
    music_.set_sample_sink(nullptr);
}

void Capture::presented(std::uint32_t, const show::PresentedFrame&) {
    host::Clock& clock = pc_.card().clock();
    const std::uint64_t now = clock.now();
    if (ticks_ == 0) {
        // The first frame was drawn in the tick that ends now: the sound begins with it.
        first_count_ = now;
        written_until_ = music_.frame_at(now >= kTickPeriod ? now - kTickPeriod : 0);
    }
    // The sound of the tick first: it is small, and ffmpeg may want it before the next picture.
    write_sound_until(music_.frame_at(now));
    const std::uint64_t tick = ticks_++;
    // Every output frame whose tick this is shows this picture.
    if (tick_of_output_frame(frames_out_, settings_.fps) <= tick) {
        pc_.card().read_picture(picture_);
        scale_picture(picture_, settings_.scale, size_, scaled_);
        lines_.resize(std::size_t(size_.height));
        for (int y = 0; y < size_.height; ++y) lines_[std::size_t(y)] = scaled_.line(y);
        for (; tick_of_output_frame(frames_out_, settings_.fps) <= tick; ++frames_out_)
            encoder_->write_picture(lines_);
    }
}

void Capture::played(std::uint64_t first_frame, std::span<const std::int16_t> samples) {
    if (buffer_.empty()) buffer_first_ = std::int64_t(first_frame);
    buffer_.insert(buffer_.end(), samples.begin(), samples.end());
    if (!written_until_ && buffer_.size() / 2 > 2 * kKeptBeforeStart) {
        const std::size_t drop = buffer_.size() / 2 - kKeptBeforeStart;
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(drop * 2));
        buffer_first_ += std::int64_t(drop);
    }
}

void Capture::write_sound_until(std::int64_t end) {
    std::int64_t from = *written_until_;
    while (from < end) {
        const std::int64_t buffer_end = buffer_first_ + std::int64_t(buffer_.size() / 2);
        std::int64_t n;
        if (from < buffer_first_ || from >= buffer_end) {
            // Before the music began (or, never expected, where it has played nothing): silence.
            n = from < buffer_first_ ? std::min(end, buffer_first_) - from : end - from;
            silence_.assign(std::size_t(n) * 2, 0);
            encoder_->write_samples(silence_);
        } else {
            n = std::min(end, buffer_end) - from;
            encoder_->write_samples(std::span<const std::int16_t>(buffer_).subspan(
                std::size_t(from - buffer_first_) * 2, std::size_t(n) * 2));
        }
        from += n;
    }
    written_until_ = from;
    // What is written is dropped now and then, not at every tick.
    const std::int64_t done =
        std::clamp<std::int64_t>(from - buffer_first_, 0, std::int64_t(buffer_.size() / 2));
    if (done > std::int64_t(kMixRate)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(done * 2));
        buffer_first_ += done;
    }
}

void Capture::finish() {
    music_.set_sample_sink(nullptr);
    encoder_->finish();
}

void Capture::abandon() {
    music_.set_sample_sink(nullptr);
    encoder_->abandon();
}

}  // namespace record
