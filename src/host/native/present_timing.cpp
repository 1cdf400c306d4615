// The presenter's rules: which picture a refresh shows, its own refreshes, the display's learnt.
#include "host/native/present_timing.h"

#include <algorithm>
#include <cmath>

namespace host {

std::optional<std::size_t> picture_for_refresh(std::span<const std::optional<std::uint64_t>> frames,
                                               std::uint64_t refresh,
                                               std::optional<std::uint64_t> steady) {
    std::optional<std::size_t> chosen, following;
    const std::optional<std::uint64_t> after =
        steady ? std::optional<std::uint64_t>(*steady + platform::kTickPeriod) : std::nullopt;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::optional<std::uint64_t> f = frames[i];
        if (!f) continue;
        if (f == after) following = i;
        if (*f + kShowLatency > refresh) continue;
        if (!chosen || *f >= *frames[*chosen]) chosen = i;
    }
    // The picture after the one shown, when the rule's moment for it is within kSteadiness.
    if (following && refresh + kSteadiness >= *after + kShowLatency &&
        refresh <= *after + platform::kTickPeriod + kShowLatency + kSteadiness)
        return following;
    return chosen;
}

bool about_the_card_rate(double period) {
    return std::abs(period - double(platform::kTickPeriod)) < platform::kTickPeriod / 100.0;
}

bool later_picture_due(std::optional<std::uint64_t> newest, std::uint64_t refresh) {
    return !newest || refresh >= *newest + platform::kTickPeriod + kShowLatency;
}

OwnRefreshes::OwnRefreshes(double period) : period_(std::max(period, 1.0)) {}

std::uint64_t OwnRefreshes::due() const {
    if (!placed_) return 0;
    const double t = base_ + double(index_) * period_;
    return t <= 0 ? 0 : std::uint64_t(std::ceil(t));
}

void OwnRefreshes::advance(std::uint64_t now) {
    if (!placed_) {
        placed_ = true;
        base_ = double(now) - double(index_) * period_;
    }
    // The last refresh at or before now, made at once when the thread is behind by more.
    const double behind = std::floor((double(now) - base_) / period_);
    index_ = std::max<std::uint64_t>(index_ + 1, behind > 0 ? std::uint64_t(behind) : 0);
}

void OwnRefreshes::follow(std::uint64_t frame) {
    if (std::abs(period_ - double(platform::kTickPeriod)) >= 0.5) return;
    const double wanted = double(frame + kShowLatency);
    if (!placed_) {
        placed_ = true;
        base_ = wanted - double(index_) * period_;
        return;
    }
    // The shift, less than half a frame either way, that puts the refreshes where they belong.
    double shift = std::fmod(wanted - (base_ + double(index_) * period_), period_);
    if (shift > period_ / 2) shift -= period_;
    if (shift <= -period_ / 2) shift += period_;
    base_ += shift;
}

VblankClock::VblankClock(double period) : period_(std::max(period, 1.0)) {}

std::int64_t VblankClock::observe(double t) {
    if (index_ < 0) {
        index_ = 0;
        last_ = last_seen_ = t;
        recent_[seen_++ % kRecent] = block_best_ = {0, t};
        return 0;
    }
    // Presentations that return in far less than a refresh do not wait for one.
    quick_ = t - last_seen_ < period_ / 2 ? quick_ + 1 : 0;
    if (quick_ >= 8) waits_ = false;
    last_seen_ = t;
    // A presentation returns at its refresh or later (by up to three quarters of a period),
    // never sooner: the refreshes that have passed, counted down.
    index_ += std::max<std::int64_t>(1, std::int64_t(std::floor((t - last_) / period_ + 0.25)));
    const Seen now{index_, t};
    recent_[seen_++ % kRecent] = now;
    auto residual = [this](const Seen& s) { return s.at - double(s.index) * period_; };
    if (residual(now) < residual(block_best_)) block_best_ = now;
    if (index_ >= block_end_) {
        if (!have_first_) {
            first_best_ = block_best_;
            have_first_ = true;
        } else if (block_best_.index - first_best_.index >= std::int64_t(kRecent)) {
            period_ =
                (block_best_.at - first_best_.at) / double(block_best_.index - first_best_.index);
        }
        block_best_ = now;
        block_end_ = index_ + std::int64_t(kRecent);
    }
    double low = residual(now);
    for (std::size_t i = 0; i < std::min(seen_, kRecent); ++i)
        low = std::min(low, residual(recent_[i]));
    last_ = low + double(index_) * period_;
    return index_;
}

}  // namespace host
