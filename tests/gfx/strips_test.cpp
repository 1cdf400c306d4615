// The strip pool: every strip once, on any number of threads, piece after piece.
#include "gfx/strips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Strips, RunsEveryStripOnceWhateverTheThreads) {
    for (int threads : {1, 2, 3, 8}) {
        const gfx::Strips strips(threads);
        EXPECT_EQ(strips.threads(), threads);
        // Many pieces one after the other, of sizes below, at and above the threads.
        for (int count : {0, 1, 2, 3, 7, 8, 25, 200, 1000}) {
            std::vector<std::atomic<int>> runs(std::size_t(count) + 1);
            strips.run(count, [&](int k) { runs[std::size_t(k)].fetch_add(1); });
            for (int k = 0; k < count; ++k)
                ASSERT_EQ(runs[std::size_t(k)].load(), 1) << threads << " threads, strip " << k;
            ASSERT_EQ(runs[std::size_t(count)].load(), 0);
        }
    }
}

TEST(Strips, WorkersTakePartAndReturnOnlyWhenAllIsDone) {
    const gfx::Strips strips(4);
    std::atomic<int> done{0};
    std::vector<std::thread::id> ran(64);
    strips.run(64, [&](int k) {
        // Slow strips, so that the other threads get some.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ran[std::size_t(k)] = std::this_thread::get_id();
        done.fetch_add(1);
    });
    EXPECT_EQ(done.load(), 64);
    int others = 0;
    for (std::thread::id id : ran) others += id != std::this_thread::get_id();
    EXPECT_GT(others, 0);
}

TEST(Strips, SharesCoverTheItemsInOrder) {
    for (int total : {0, 1, 25, 200, 320})
        for (int count : {1, 2, 3, 7, 16}) {
            int next = 0;
            for (int k = 0; k < count; ++k) {
                const gfx::Share s = gfx::share(total, count, k);
                ASSERT_EQ(s.begin, next);
                ASSERT_GE(s.end, s.begin);
                ASSERT_LE(s.end - s.begin, total / count + 1);
                next = s.end;
            }
            EXPECT_EQ(next, total);
        }
}

}  // namespace
