// The progress line on stderr: carriage return, the line, the rest of the old line erased.
#include "record/progress.h"

#include <cmath>
#include <cstdio>

#include "host/native/error_stream.h"
#include "show/scenes.h"

namespace record {

namespace {

// Redrawn at most this often: a terminal kept busy slows the work it reports.
constexpr std::chrono::milliseconds kRedrawEvery{100};

}  // namespace

std::string progress_line(const ProgressState& s, std::size_t width) {
    std::string line = s.label + ":";
    if (s.scene >= show::kFirstScene && s.scene <= show::kLastScene)
        line += " scene " + std::to_string(s.scene) + " " + show::scene(s.scene).name + ",";
    // A rate of 0 stands for "not known yet": it avoids a division by zero and leaves out the time
    // left.
    const double rate = s.seconds > 0 ? double(s.done) / s.seconds : 0;
    char part[64];
    if (s.total && *s.total > 0) {
        // Held to the total, so the line never passes 100%; the division rounds down, 250 of 800
        // giving 31%.
        const std::uint64_t done = std::min(s.done, *s.total);
        std::snprintf(part, sizeof part, " %d%%,", int(100 * done / *s.total));
        line += part;
    }
    std::snprintf(part, sizeof part, " %.0f frames/s", rate);
    line += part;
    // With 700 frames left at 100 a second this prints "0:07 left". Work that has run past its
    // total shows neither a time nor a count.
    if (s.total && rate > 0 && s.done <= *s.total) {
        const auto left = std::uint64_t(std::lround(double(*s.total - s.done) / rate));
        std::snprintf(part, sizeof part, ", %u:%02u left", unsigned(left / 60),
                      unsigned(left % 60));
        line += part;
    } else if (!s.total) {
        std::snprintf(part, sizeof part, ", %llu frames", static_cast<unsigned long long>(s.done));
        line += part;
    }
    // The last column stays free so that the terminal does not wrap the line, which "\r" could not
    // then redraw. A width of 0 or 1 cuts nothing.
    if (width > 1 && line.size() > width - 1) line.resize(width - 1);
    return line;
}

Progress::Progress() : terminal_(host::error_stream_is_terminal()) {}

Progress::~Progress() {
    clear();
}

// Resets last_scene_seen_, so last_scene_began must be called after this; last_scene_ticks_
// carries over. drawn_ is set one interval back so that the first frame draws at once.
void Progress::begin(std::string label, std::optional<std::uint64_t> total) {
    state_ = ProgressState{std::move(label), 0, 0, total, 0};
    last_scene_seen_ = false;
    started_ = std::chrono::steady_clock::now();
    drawn_ = started_ - kRedrawEvery;
}

void Progress::clear() {
    if (!shown_) return;
    host::write_error_stream("\r\x1b[K");
    shown_ = false;
}

// Neither cut to the terminal's width nor held to kRedrawEvery, unlike the lines advance draws.
void Progress::say(const std::string& text) {
    if (!terminal_) return;
    std::string line(1, '\r');
    line += text;
    line += "\x1b[K";
    host::write_error_stream(line);
    shown_ = true;
}

void Progress::presented(std::uint32_t, const show::PresentedFrame& frame) {
    if (frame.scene == show::kLastScene && !last_scene_seen_) {
        last_scene_seen_ = true;
        if (last_scene_ticks_) {
            // Worked out before this frame is counted, as it is the first of the last scene's: 900
            // done and 300 ticks give 1200, or 1000 if that total was known. Done once, or the
            // total would move on with each frame.
            const std::uint64_t end = state_.done + *last_scene_ticks_;
            state_.total = state_.total ? std::min(*state_.total, end) : end;
        }
    }
    ++state_.done;
    advance(frame.scene);
}

void Progress::skipped(std::uint32_t frames, int scene) {
    // `frames` is the count so far, not an increment, so it replaces the old one.
    state_.done = frames;
    advance(scene);
}

void Progress::advance(int scene) {
    // The state is kept up to date even when nothing is drawn, so the next redraw is right.
    state_.scene = scene;
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - drawn_ < kRedrawEvery) return;
    drawn_ = now;
    state_.seconds = std::chrono::duration<double>(now - started_).count();
    std::string text(1, '\r');  // in steps: GCC 12 sees a false overlap in "\r" + string
    text += progress_line(state_, host::error_stream_width());
    text += "\x1b[K";
    host::write_error_stream(text);
    shown_ = true;
}

}  // namespace record
