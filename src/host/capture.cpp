// The capture: the card's picture after each presentation, scaled with crisp pixels, and the
// samples of each tick, written to the encoder in step.
#include "host/capture.h"

#include <algorithm>
#include <cstring>

#include "platform/timing.h"

namespace host {

namespace {

using platform::kMixRate;
using platform::kPitHz;
using platform::kTickPeriod;

constexpr int kLeastLines = 1080;
// Before the capture's first frame only this much of what the music plays is kept.
constexpr std::size_t kKeptBeforeStart = 2 * kMixRate;

}  // namespace

// Rounds up to the first whole scale that reaches kLeastLines. Square pixels give (1080 + 199) /
// 200 = 6, otherwise (1080 + 239) / 240 = 5; both make 1200 lines.
int default_capture_scale(bool square_pixels) {
    const int lines_per_scale = square_pixels ? 200 : 240;
    return (kLeastLines + lines_per_scale - 1) / lines_per_scale;
}

// 240 lines per scale step instead of 200 make the frame 4:3, as 320 x 240 is.
ScaledSize capture_size(int scale, bool square_pixels) {
    return {320 * scale, (square_pixels ? 200 : 240) * scale};
}

void scale_picture(const Picture& picture, int scale, ScaledSize size,
                   std::vector<std::uint8_t>& out) {
    const std::size_t pitch = std::size_t(size.width) * 4;
    out.resize(pitch * std::size_t(size.height));
    // An empty picture still yields a full black frame, and the division by picture.height below
    // is never reached with 0.
    if (picture.width <= 0 || picture.height <= 0) {
        std::fill(out.begin(), out.end(), std::uint8_t(0));
        return;
    }
    const int columns = std::min(picture.width * scale, size.width);
    int line = 0;
    for (int row = 0; row < picture.height && line < size.height; ++row) {
        // The lines whose centres fall inside this row: line y has its centre at (y + 0.5)
        // source rows times height / size.height.
        const int end = std::min(
            size.height, int((std::int64_t(row + 1) * size.height + picture.height / 2) /
                             picture.height));
        // A picture with more rows than the output has lines leaves some rows without a line.
        // Otherwise rows may differ in height: 350 rows on 1200 lines give the first row 3 lines
        // (end 3) and the second 4 (end 7).
        if (end <= line) continue;
        std::uint8_t* first = out.data() + std::size_t(line) * pitch;
        const std::uint8_t* source = picture.bgrx.data() + std::size_t(row) * picture.width * 4;
        std::uint32_t* dst = reinterpret_cast<std::uint32_t*>(first);
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, source + std::size_t(x) * 4, 4);
            // Clears the fourth byte, so the output does not depend on what the picture holds
            // there.
            pixel &= 0x00FFFFFFu;
            // The bound on columns keeps a picture wider than 320 from writing past the end of the
            // line.
            for (int i = 0; i < scale && x * scale + i < columns; ++i) *dst++ = pixel;
        }
        // A narrower picture is filled up with black on the right.
        std::fill(first + std::size_t(columns) * 4, first + pitch, std::uint8_t(0));
        for (int y = line + 1; y < end; ++y)
            std::memcpy(out.data() + std::size_t(y) * pitch, first, pitch);
        line = end;
    }
    std::fill(out.begin() + std::ptrdiff_t(std::size_t(line) * pitch), out.end(), std::uint8_t(0));
}

// The tick whose picture output frame j shows, rounded down. The product is taken in 128 bits so
// that a long run cannot overflow it.
std::uint64_t tick_of_output_frame(std::uint64_t j, std::uint32_t fps) {
    if (fps >= 70) return j;
    return std::uint64_t((unsigned __int128)(j)*kPitHz / (std::uint64_t(fps) * kTickPeriod));
}

// Rounds up, which counts exactly the frames j whose tick_of_output_frame lies below ticks. If
// ticks ran at twice fps, 3 ticks would give 2 frames, from ticks 0 and 2.
std::uint64_t output_frames(std::uint64_t ticks, std::uint32_t fps) {
    if (fps >= 70) return ticks;
    const unsigned __int128 scaled = (unsigned __int128)(ticks)*fps * kTickPeriod;
    return std::uint64_t((scaled + kPitHz - 1) / kPitHz);
}

Capture::Capture(const CaptureSettings& settings, Pc& pc, MusicPlayer& music)
    : settings_(settings), pc_(pc), music_(music) {
    if (settings_.scale <= 0) settings_.scale = default_capture_scale(settings_.square_pixels);
    size_ = capture_size(settings_.scale, settings_.square_pixels);
    EncoderSettings e;
    e.output = settings_.path;
    video_form_of(settings_.path, e.form);
    e.width = size_.width;
    e.height = size_.height;
    if (settings_.fps >= 70) {
        // The tick rate as an exact fraction, one output frame per tick, with no rounding to build
        // up against the sound.
        e.rate_numerator = kPitHz;
        e.rate_denominator = kTickPeriod;
    } else {
        e.rate_numerator = settings_.fps;
    }
    encoder_ = std::make_unique<Encoder>(e);
    // Comes last, when the encoder exists: played may be called from here on. The player keeps
    // this pointer, so the destructor has to take it back.
    music_.set_sample_sink(this);
}

Capture::~Capture() {
    music_.set_sample_sink(nullptr);
}

void Capture::presented(std::uint32_t, const show::PresentedFrame&) {
    Clock& clock = pc_.card().clock();
    const std::uint64_t now = clock.now();
    if (ticks_ == 0) {
        // The first frame was drawn in the tick that ends now: the sound begins with it.
        first_count_ = now;
        // The subtraction is guarded because now is unsigned and would wrap in the first tick.
        // Setting written_until_ also stops played from discarding old samples.
        written_until_ = music_.frame_at(now >= kTickPeriod ? now - kTickPeriod : 0);
    }
    const std::uint64_t tick = ticks_++;
    const std::uint64_t due = output_frames(tick + 1, settings_.fps);
    // due is the total owed after this tick, so rounding does not add up from tick to tick. When
    // nothing is due, the picture is neither read nor scaled.
    if (frames_out_ < due) {
        pc_.card().read_picture(picture_);
        scale_picture(picture_, settings_.scale, size_, scaled_);
        for (; frames_out_ < due; ++frames_out_) encoder_->write_picture(scaled_.data());
    }
    write_sound_until(music_.frame_at(now));
}

void Capture::played(std::uint64_t first_frame, std::span<const std::int16_t> samples) {
    // first_frame counts only when the buffer is empty; otherwise the samples are taken to follow
    // on directly. Sizes are halved throughout because a frame is two samples.
    if (buffer_.empty()) buffer_first_ = std::int64_t(first_frame);
    buffer_.insert(buffer_.end(), samples.begin(), samples.end());
    // Trims only at twice the amount kept, so the costly erase at the front is rare. buffer_first_
    // moves along, as it must stay the frame number of the buffer's first sample.
    if (!written_until_ && buffer_.size() / 2 > 2 * kKeptBeforeStart) {
        const std::size_t drop = buffer_.size() / 2 - kKeptBeforeStart;
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(drop * 2));
        buffer_first_ += std::int64_t(drop);
    }
}

void Capture::write_sound_until(std::int64_t end) {
    // Needs written_until_ to be set, which presented does before its first call.
    std::int64_t from = *written_until_;
    while (from < end) {
        const std::int64_t buffer_end = buffer_first_ + std::int64_t(buffer_.size() / 2);
        std::int64_t n;
        // Each pass writes one stretch of silence or music. With frames 100 to 500 buffered, going
        // from 50 to 600 writes 50 frames of silence, 400 of music and 100 of silence.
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
    const std::int64_t done = std::clamp<std::int64_t>(
        from - buffer_first_, 0, std::int64_t(buffer_.size() / 2));
    // done is clamped to the buffer because from may lie outside it after silence; samples not yet
    // written stay.
    if (done > std::int64_t(kMixRate)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(done * 2));
        buffer_first_ += done;
    }
}

void Capture::finish() {
    // Detached before the encoder closes, so no more samples are gathered; the destructor's second
    // detach then changes nothing.
    music_.set_sample_sink(nullptr);
    encoder_->finish();
}

void Capture::abandon() {
    music_.set_sample_sink(nullptr);
    encoder_->abandon();
}

}  // namespace host
