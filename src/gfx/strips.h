// A small pool of threads that share the independent strips of a frame's work.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace gfx {

// The strips of one piece of work (rows of blocks, columns of a landscape, parts of a frame) write
// disjoint bytes and read nothing another strip writes, so the result is the same however they
// are spread over the threads: one thread gives the same bytes as many. A pool of one starts no
// thread and runs every strip on the caller's.
class Strips {
  public:
    // At least 1 thread, the caller's included.
    explicit Strips(int threads = 1);
    ~Strips();
    Strips(const Strips&) = delete;
    Strips& operator=(const Strips&) = delete;

    int threads() const { return threads_; }

    // Calls job(k) for every k from 0 to count - 1 (at most 65535) and returns when all have
    // returned; the caller's thread runs strips too. Not to be called from inside a job.
    template <class Job>
    void run(int count, const Job& job) const {
        if (threads_ == 1 || count <= 1) {
            for (int k = 0; k < count; ++k) job(k);
            return;
        }
        dispatch(
            count, [](const void* context, int k) { (*static_cast<const Job*>(context))(k); },
            &job);
    }

    // The number of threads the processor offers, at least 1.
    static int available();
    // A pool of one, for callers that were given none.
    static const Strips& serial();

  private:
    using Call = void (*)(const void* context, int k);
    void dispatch(int count, Call call, const void* context) const;
    // Runs strips of the piece of work in hand while any is left; false when none was.
    bool take_strips() const;
    void work();

    int threads_;
    std::vector<std::thread> workers_;
    // The piece of work in hand: written before `cursor_` announces it, read only by whoever has
    // claimed one of its strips, and not written again before all its strips are done.
    mutable Call call_ = nullptr;
    mutable const void* context_ = nullptr;
    // A piece's number (16 bits), its strips (16 bits) and the next strip to claim (32 bits), in
    // one word, so that a claim can never take a strip of a piece it has not seen announced.
    mutable std::atomic<std::uint64_t> cursor_{0};
    mutable std::atomic<int> done_{0};
    // Raised with each piece, for the sleeping workers.
    mutable std::atomic<std::uint32_t> generation_{0};
    std::atomic<bool> stop_{false};
};

// Items [begin, end) of strip k when `total` items are cut into `count` nearly equal strips.
struct Share {
    int begin, end;
};
inline Share share(int total, int count, int k) {
    return {int(std::int64_t(total) * k / count), int(std::int64_t(total) * (k + 1) / count)};
}

}  // namespace gfx
