// Arctangent angles of integer points near the origin, each computed once and then kept.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

namespace fx {

// The low byte of Angle(x, y) for points with -256 <= x, y < 256, kept from the first time each
// is asked for: the arctangent is what the per-frame polar fields spend their time on, and their
// points come back frame after frame. Points farther out are computed every time. The cells are
// relaxed atomics, so that callers on several threads may fill them side by side (a cell is only
// ever written with its one value).
template <std::uint8_t (*Angle)(int x, int y)>
class AngleMemo {
  public:
    AngleMemo() : cells_(std::make_unique<std::atomic<std::uint16_t>[]>(kSide * kSide)) {}

    std::uint8_t operator()(int x, int y) {
        const unsigned ux = unsigned(x + kSide / 2), uy = unsigned(y + kSide / 2);
        if ((ux | uy) >= unsigned(kSide)) return Angle(x, y);
        std::atomic<std::uint16_t>& cell = cells_[uy * kSide + ux];
        std::uint16_t v = cell.load(std::memory_order_relaxed);
        if (v == 0) {
            v = std::uint16_t(kKnown | Angle(x, y));
            cell.store(v, std::memory_order_relaxed);
        }
        return std::uint8_t(v);
    }

    // Works out now the angles of the points with x_from <= x < x_to and y_from <= y < y_to that
    // lie in the kept square, so that no later call computes them.
    void fill(int x_from, int x_to, int y_from, int y_to) {
        for (int y = std::max(y_from, -kSide / 2); y < std::min(y_to, kSide / 2); ++y)
            for (int x = std::max(x_from, -kSide / 2); x < std::min(x_to, kSide / 2); ++x)
                (*this)(x, y);
    }

  private:
    static constexpr int kSide = 512;
    static constexpr std::uint16_t kKnown = 0x100;
    std::unique_ptr<std::atomic<std::uint16_t>[]> cells_;
};

}  // namespace fx
