// When the window shows which finished picture, and when the display refreshes: the rules the
// presenter follows, apart from any thread or window, so that a simulated display can check them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/timing.h"

namespace host {

// Times are clock counts (platform::kPitHz a second) unless said otherwise.
//
// A finished picture belongs to the display frame in which its tick came (the card's frames
// begin on the tick timer's calls). It is shown at the refreshes from kShowLatency after that
// frame began: one frame for the show to finish it (most scenes present it after the retrace that
// ends the frame) and eight milliseconds for a thread that wakes late.
inline constexpr std::uint64_t kLateAllowance = platform::kPitHz * 8 / 1000;
inline constexpr std::uint64_t kShowLatency = platform::kTickPeriod + kLateAllowance;

// How far a refresh may be from the moment that would make it show another picture than the one
// after the picture shown last, and still show that one. On a display of about the card's rate
// the refreshes then keep to one frame each, as their moments drift slowly against the frames
// (a 70.000 Hz display against the card's 70.002 Hz: once in eight minutes a tick is shown
// twice), instead of going back and forth while they stand near such a moment.
inline constexpr std::uint64_t kSteadiness = platform::kPitHz * 2 / 1000;

// Of the pictures at hand (the display frames they belong to; nullopt: no picture there), the
// one a refresh at `refresh` shows: the newest whose frame began kShowLatency or more before it.
// With `steady` (the frame of the picture shown last, given on a display of about the card's
// rate): the one after that picture instead while the refresh is within kSteadiness of that
// rule choosing it. nullopt when there is none to show.
std::optional<std::size_t> picture_for_refresh(std::span<const std::optional<std::uint64_t>> frames,
                                               std::uint64_t refresh,
                                               std::optional<std::uint64_t> steady = std::nullopt);
// True for a display period (clock counts) within a per cent of the card's frame: steadiness
// keeps such a display to one frame a refresh.
bool about_the_card_rate(double period);

// True when the picture of a frame after `newest` (the newest at hand; nullopt: none) would be
// the one to show at `refresh`: it is worth waiting a little for it.
bool later_picture_due(std::optional<std::uint64_t> newest, std::uint64_t refresh);

// The presenter's own refreshes, for a window that cannot wait for the display's: one every
// `period` counts (the display's rate, or the card's own). At the card's rate they keep
// kShowLatency after the frames' beginnings, so that every frame's picture has one refresh.
class OwnRefreshes {
  public:
    explicit OwnRefreshes(double period);
    double period() const { return period_; }
    // The next refresh to make, and its number.
    std::uint64_t due() const;
    std::uint64_t index() const { return index_; }
    // The refresh due has been made at `now`: on to the next, leaving out those that passed
    // while the thread was away by more than a refresh.
    void advance(std::uint64_t now);
    // A picture of the frame beginning at `frame` is at hand: at the card's rate the refreshes
    // move (once, by less than a frame) to kShowLatency after the frames.
    void follow(std::uint64_t frame);

  private:
    double period_;
    double base_ = 0;  // refresh i comes at base_ + i x period_
    std::uint64_t index_ = 0;
    bool placed_ = false;
};

// A display's refreshes in nanoseconds of the steady clock, as learnt from the moments the
// presentations that wait for them return: once the refresh has come, or later when the thread
// wakes late. The refreshes lie on the line through the earliest of those moments.
class VblankClock {
  public:
    // `period`: the display's as it reports its rate (whole hertz, so only about right).
    explicit VblankClock(double period);
    // A presentation returned at `t`: the number of the refresh it went out on, from the first.
    std::int64_t observe(double t);
    // When the next refresh comes.
    double next() const { return last_ + period_; }
    double period() const { return period_; }
    // False once presentations have been seen to return far sooner than refreshes come: the
    // renderer does not wait for the display after all.
    bool waits() const { return waits_; }

  private:
    struct Seen {
        std::int64_t index = 0;
        double at = 0;
    };
    static constexpr std::size_t kRecent = 64;  // the presentations the line is drawn through

    double period_;
    double last_ = 0;  // when the last refresh came
    std::int64_t index_ = -1;
    std::array<Seen, kRecent> recent_{};
    std::size_t seen_ = 0;
    // The period is measured from the earliest presentation of the first block of kRecent
    // refreshes to the earliest of the latest block (the rate reported is whole hertz).
    Seen block_best_{}, first_best_{};
    bool have_first_ = false;
    std::int64_t block_end_ = kRecent;
    double last_seen_ = 0;  // the moment of the last presentation
    int quick_ = 0;         // presentations in a row that returned within half a period
    bool waits_ = true;
};

}  // namespace host
