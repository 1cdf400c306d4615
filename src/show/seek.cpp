// The seek: every frame up to the target without drawing, written down as it ran, then the frames
// whose pictures the target reads drawn again from what was written down.
#include "show/seek.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "show/scenes.h"

namespace show {

namespace {

// The ticks and the counters a frame reads.
struct Counters {
    std::uint16_t tick = 0;
    std::uint32_t sync_count = 0;
    std::uint16_t sync_tick = 0;
};

// What one frame of the run without drawing began with, and what its presentation left.
struct FrameRecord {
    Timeline before;
    Counters start;
    bool presented = false;
    Counters after_wait;  // what the step after presenting read
};

Counters counters_of(const Stage& stage, std::uint16_t tick) {
    return {tick, stage.sync_count.load(), stage.sync_tick.load()};
}

// Passes everything on to the seek's pacing and writes down what each presentation left.
class RecordingPacing final : public Pacing {
  public:
    RecordingPacing(Pacing& inner, const Stage& stage, std::vector<FrameRecord>& records)
        : inner_(inner), stage_(stage), records_(records) {}
    std::uint16_t tick() override { return inner_.tick(); }
    std::uint32_t ticks_since_start() override { return inner_.ticks_since_start(); }
    void present(FrameOrder order) override {
        inner_.present(order);
        FrameRecord& r = records_.back();
        r.presented = true;
        r.after_wait = counters_of(stage_, inner_.tick());
    }
    bool poll_esc() override { return inner_.poll_esc(); }
    void presented(const PresentedFrame& frame) override { inner_.presented(frame); }

  private:
    Pacing& inner_;
    const Stage& stage_;
    std::vector<FrameRecord>& records_;
};

// Plays a written-down frame back: its ticks and the counters as its presentation left them.
class ReplayPacing final : public Pacing {
  public:
    ReplayPacing(std::atomic<std::uint32_t>& sync_count, std::atomic<std::uint16_t>& sync_tick)
        : sync_count_(sync_count), sync_tick_(sync_tick) {}
    void at(const FrameRecord& record) {
        record_ = &record;
        tick_ = record.start.tick;
    }
    std::uint16_t tick() override { return tick_; }
    void present(FrameOrder) override {
        tick_ = record_->after_wait.tick;
        sync_count_.store(record_->after_wait.sync_count);
        sync_tick_.store(record_->after_wait.sync_tick);
    }
    bool poll_esc() override { return false; }

  private:
    std::atomic<std::uint32_t>& sync_count_;
    std::atomic<std::uint16_t>& sync_tick_;
    const FrameRecord* record_ = nullptr;
    std::uint16_t tick_ = 0;
};

// Which frames (by their place in the run) the pictures at a place of the run are made of.
class Needs {
  public:
    explicit Needs(const std::array<std::size_t, kLastScene + 1>& entries) : entries_(entries) {}

    // The first frame that frame `at`, drawn by `number`, reads a picture of.
    std::size_t read_by(std::size_t at, int number) const {
        const Scene& s = scene(number);
        switch (s.memory) {
            case Memory::kNone:
                return at;
            case Memory::kRecent:
                return at > kEchoFrames ? at - kEchoFrames : 0;
            case Memory::kWhole:
                break;
        }
        const std::size_t entry = std::min(at, entries_[std::size_t(number)]);
        if (!s.reads_predecessor || number == kFirstScene) return entry;
        return std::min(entry, left_by(entry, number - 1));
    }

    // The first frame that the pictures scene `number` left at its end (frame `end` is the next
    // scene's first) are made of.
    std::size_t left_by(std::size_t end, int number) const {
        if (end == 0) return 0;
        // Its last frame, and the one before it when the last ended the scene mid-frame.
        if (scene(number).memory == Memory::kNone) return end >= 2 ? end - 2 : 0;
        return read_by(end - 1, number);
    }

  private:
    const std::array<std::size_t, kLastScene + 1>& entries_;
};

bool reached(const SeekTarget& target, const Timeline& timeline, Pacing& pacing) {
    if (target.kind == SeekTarget::Kind::kScene) return timeline.scene >= target.scene;
    return pacing.ticks_since_start() >= target.tick;
}

}  // namespace

SeekResult seek(Stage& stage, Timeline& timeline, Pacing& pacing, const SeekTarget& target,
                const SeekLimits& limits) {
    SeekResult result;
    std::vector<FrameRecord> records;
    // Where each scene began in the run; a scene the seek began inside, at its first frame.
    std::array<std::size_t, kLastScene + 1> entries{};
    std::optional<std::uint32_t> last_scene_from;
    RecordingPacing recording(pacing, stage, records);

    stage.draws = false;
    for (;;) {
        if (!timeline.scene_entered) {
            entries[std::size_t(timeline.scene)] = records.size();
            if (timeline.scene == kLastScene) last_scene_from = pacing.ticks_since_start();
        }
        if (last_scene_from && limits.last_scene_ticks) {
            // The last frame shown is the one whose key poll finds that many ticks gone (the
            // first, for none).
            const std::uint32_t last =
                *last_scene_from + std::max<std::uint32_t>(*limits.last_scene_ticks, 1) - 1;
            if (pacing.ticks_since_start() > last) {
                result.end = SeekEnd::kPastEnd;
                result.last_tick = last;
                break;
            }
        }
        if (reached(target, timeline, pacing)) break;
        records.push_back({timeline, counters_of(stage, pacing.tick()), false, {}});
        if (run_frame(stage, timeline, recording) == FrameResult::kEsc) {
            result.end = SeekEnd::kEsc;
            break;
        }
    }
    stage.draws = true;
    result.last_scene_from = last_scene_from;
    result.frames = std::uint32_t(records.size());
    result.presented = std::uint32_t(std::count_if(
        records.begin(), records.end(), [](const FrameRecord& r) { return r.presented; }));
    // What the last scene's pictures were made with is gone: it begins again when next entered.
    stage.turned_map_angle = -1;
    if (result.end != SeekEnd::kReached) return result;

    // The pictures of the target, and of the next scene's first frame when it reads what this one
    // leaves, drawn again in the run's order.
    const std::size_t stop = records.size();
    const Needs needs(entries);
    std::size_t from = needs.read_by(stop, timeline.scene);
    if (timeline.scene < kLastScene && scene(timeline.scene + 1).reads_predecessor)
        from = std::min(from, needs.left_by(stop, timeline.scene));
    if (from == stop) return result;

    std::atomic<std::uint32_t> sync_count{records[from].start.sync_count};
    std::atomic<std::uint16_t> sync_tick{records[from].start.sync_tick};
    Stage again{stage.buffers, stage.assets, stage.frame,   stage.projection,
                sync_count,    sync_tick,    stage.tweak_y, stage.strips};
    Timeline drawn = records[from].before;
    ReplayPacing replay(sync_count, sync_tick);
    for (std::size_t i = from; i < stop; ++i) {
        replay.at(records[i]);
        run_frame(again, drawn, replay);
    }
    stage.turned_map_angle = again.turned_map_angle;
    result.drawn = std::uint32_t(stop - from);
    return result;
}

}  // namespace show
