// The strip pool: workers that keep looking for a moment after each piece of work, then sleep.
#include "gfx/strips.h"

#include <algorithm>
#include <chrono>

#include "base/simd.h"

namespace gfx {

namespace {
// How long an idle worker keeps looking for the next piece before it sleeps: a frame's pieces
// come tens of microseconds apart, and waking a sleeping thread takes about as long.
constexpr auto kLook = std::chrono::microseconds(300);

// A short pause while looking: a hint to the processor, not a system call.
inline void relax() {
    base::simd::spin_pause();
}

constexpr std::uint64_t strips_of(std::uint64_t cursor) {
    return (cursor >> 32) & 0xFFFF;
}
constexpr std::uint64_t next_of(std::uint64_t cursor) {
    return cursor & 0xFFFFFFFFu;
}
}  // namespace

Strips::Strips(int threads) : threads_(std::max(1, threads)) {
    workers_.reserve(std::size_t(threads_ - 1));
    for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { work(); });
}

Strips::~Strips() {
    stop_.store(true);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread& t : workers_) t.join();
}

const Strips& Strips::serial() {
    static const Strips one(1);
    return one;
}

int Strips::available() {
    return std::max(1, int(std::thread::hardware_concurrency()));
}

bool Strips::take_strips() const {
    bool took = false;
    std::uint64_t c = cursor_.load(std::memory_order_acquire);
    while (next_of(c) < strips_of(c)) {
        if (!cursor_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel)) continue;
        call_(context_, int(next_of(c)));
        done_.fetch_add(1, std::memory_order_release);
        took = true;
        c = cursor_.load(std::memory_order_acquire);
    }
    return took;
}

void Strips::dispatch(int count, Call call, const void* context) const {
    call_ = call;
    context_ = context;
    done_.store(0, std::memory_order_relaxed);
    const std::uint64_t piece = ((cursor_.load(std::memory_order_relaxed) >> 48) + 1) & 0xFFFF;
    cursor_.store(piece << 48 | std::uint64_t(count) << 32, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    take_strips();
    // The last strips run elsewhere and are short: the caller waits for them looking.
    while (done_.load(std::memory_order_acquire) < count) relax();
}

void Strips::work() {
    std::uint32_t seen = generation_.load(std::memory_order_acquire);
    while (!stop_.load(std::memory_order_acquire)) {
        if (take_strips()) continue;
        const auto until = std::chrono::steady_clock::now() + kLook;
        for (int n = 0; generation_.load(std::memory_order_acquire) == seen; ++n) {
            relax();
            if (n % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
        }
        generation_.wait(seen, std::memory_order_acquire);
        seen = generation_.load(std::memory_order_acquire);
    }
}

}  // namespace gfx
