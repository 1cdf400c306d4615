// The scenes' end conditions and the values their transitions start and end with.
#include "show/scenes.h"

#include <gtest/gtest.h>

#include <vector>

#include "fx/blend.h"
#include "fx/blur.h"
#include "fx/tunnel.h"
#include "show/blocks.h"
#include "show/driver.h"
#include "show_fixture.h"

namespace {

using show::FrameResult;
using show_testing::same_colours;

// One scene from a given tick, on the small buffers, at one frame a tick.
struct SceneRun {
    SceneRun(int scene, std::uint16_t start) : pacing(s, start) {
        s.reset();
        timeline.scene = scene;
    }
    FrameResult frame() { return show::run_frame(stage, timeline, pacing); }
    const gfx::ScreenBuffer& screen(int i) { return *s.buffers.work_screen[std::size_t(i)]; }

    show_testing::SmallShow& s = show_testing::small_show();
    show::Stage stage = s.stage();
    show::Timeline timeline;
    show_testing::FakePacing pacing;
};

bool all_weights(const gfx::ScreenBuffer& screen, std::uint8_t weight) {
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; ++i)
        if (screen.bytes[4 * i + 3] != weight) return false;
    return true;
}

TEST(Sunrise, TheSecondSyncStartsTheGrowthAndTwoMoreRestartIt) {
    SceneRun run(1, 0);
    run.pacing.sync_at = {5, 10, 60, 70};
    int end_tick = -1;
    while (run.timeline.scene == 1 && run.pacing.now < 400) {
        const std::uint16_t t = run.pacing.now;
        if (run.frame() == FrameResult::kSceneEnded) end_tick = t;
        if (t == 9) {
            EXPECT_FALSE(run.timeline.growth) << "one sync command starts nothing";
        }
        if (t == 10 || t == 70) {
            EXPECT_TRUE(run.timeline.growth);
            EXPECT_EQ(run.timeline.mark_a, t);
            EXPECT_EQ(run.s.sync_count, 0u);
        }
    }
    // The sun grows for 160 to 192 ticks (its zoom wobbles with S8[t]): from 70, not from 10.
    EXPECT_GE(end_tick, 70 + 160);
    EXPECT_LE(end_tick, 70 + 192);
    EXPECT_EQ(run.timeline.scene, 2);
}

TEST(FadeToGrid, TheWeightIs248After31TicksAndTheSceneEndsAt32) {
    SceneRun run(2, 1031);
    run.timeline.mark_a = run.timeline.mark_b = 1000;
    ASSERT_EQ(run.frame(), FrameResult::kShown);
    gfx::ScreenBuffer expected;
    fx::crossfade(248, run.screen(1), run.screen(0), expected);
    EXPECT_TRUE(same_colours(run.s.frame, expected));
    EXPECT_EQ(run.timeline.mark_c, 1031);

    EXPECT_EQ(run.frame(), FrameResult::kSceneEnded);
    EXPECT_EQ(run.timeline.scene, 3);
    EXPECT_EQ(run.timeline.mark_c, 1032) << "the wipe counts from the fade's last frame";
    EXPECT_EQ(run.pacing.shown.size(), 1u) << "the ending frame is not presented";
}

TEST(WipeToKaleidoscope, TheEdgeRunsFrom576ToMinus64ThenTheSceneEnds) {
    struct Case {
        std::uint16_t elapsed;
        std::int16_t wipe_edge;
        bool ends;
    };
    // 525: a slow frame past the last values; a 16-bit elapsed * 125 would have wrapped to 576.
    const Case cases[] = {
        {0, 576, false}, {4, 571, false}, {512, -64, false}, {513, -65, true}, {525, -80, true}};
    for (const Case& c : cases) {
        const std::uint16_t mark_c = 65000;  // the ticks wrap past 0
        SceneRun run(3, std::uint16_t(mark_c + c.elapsed));
        run.timeline.mark_c = mark_c;
        EXPECT_EQ(run.frame(), c.ends ? FrameResult::kSceneEnded : FrameResult::kShown)
            << c.elapsed;
        EXPECT_EQ(run.timeline.wipe_edge, c.wipe_edge) << c.elapsed;
        EXPECT_EQ(run.timeline.scene, c.ends ? 4 : 3);
        if (c.elapsed == 0) {
            EXPECT_TRUE(all_weights(run.screen(0), 0)) << "the grid unchanged";
        }
    }
}

// The scenes that wait for the music: below their count they go on; at it or above it they
// end, before the frame end (nothing presented) or after presenting (keys not polled).
TEST(SyncBoundScenes, EndAtTheirCountOrAboveItAndPollNoKeysThen) {
    struct Case {
        int scene;
        std::uint32_t count;
        bool after_presenting;
    };
    const Case cases[] = {{4, 3, false},   {6, 5, true},    {8, 6, true},
                          {10, 7, true},   {12, 8, true},   {14, 9, true},
                          {16, 10, false}, {17, 11, false}, {19, 12, true}};
    for (const Case& c : cases) {
        for (std::uint32_t count : {c.count - 1, c.count, c.count + 1}) {
            SCOPED_TRACE("scene " + std::to_string(c.scene) + ", count " + std::to_string(count));
            SceneRun run(c.scene, 5000);
            run.s.sync_count = count;
            const bool ends = count >= c.count;
            EXPECT_EQ(run.frame(), ends ? FrameResult::kSceneEnded : FrameResult::kShown);
            EXPECT_EQ(run.timeline.scene, ends ? c.scene + 1 : c.scene);
            EXPECT_EQ(run.pacing.shown.size(), !ends || c.after_presenting ? 1u : 0u);
            EXPECT_EQ(run.pacing.polls, ends ? 0 : 1);
        }
    }
}

// What a scene sets after presenting takes the tick as it stands then, one after the drawn
// tick here, which is the next scene's first tick: its transition starts at 0.
TEST(AfterPresenting, MarksTakeTheTickAfterTheRetraceSoTheNextTransitionStartsAt0) {
    {
        SceneRun run(6, 3000);
        run.s.sync_count = 5;
        ASSERT_EQ(run.frame(), FrameResult::kSceneEnded);
        EXPECT_EQ(run.s.sync_tick, 3001);
        ASSERT_EQ(run.frame(), FrameResult::kShown);  // scene 7 at 3001
        EXPECT_TRUE(all_weights(run.screen(1), 0)) << "the dissolve's first weights";
    }
    {
        SceneRun run(10, 7000);
        run.s.sync_count = 7;
        ASSERT_EQ(run.frame(), FrameResult::kSceneEnded);
        EXPECT_EQ(run.timeline.mark_b, 7001);
        EXPECT_EQ(run.timeline.mark_c, 7001);
        ASSERT_EQ(run.frame(), FrameResult::kShown);  // scene 11 at 7001
        gfx::ScreenBuffer expected;
        fx::crossfade(0, run.screen(2), run.screen(1), expected);
        EXPECT_TRUE(same_colours(run.s.frame, expected)) << "the spin's first weight";
    }
    {
        SceneRun run(12, 9000);
        run.s.sync_count = 8;
        ASSERT_EQ(run.frame(), FrameResult::kSceneEnded);
        EXPECT_EQ(run.timeline.mark_b, 9001);
    }
}

// A late frame: the clock moves two ticks while it is presented. What the scenes set after
// presenting holds the tick read after the retrace, not the drawn tick and one.
TEST(AfterPresenting, ALateFrameMarksTheTickReadAfterTheRetrace) {
    struct Case {
        int scene;
        std::uint32_t count;
    };
    for (const Case c : {Case{6, 5}, Case{10, 7}, Case{12, 8}}) {
        SCOPED_TRACE("scene " + std::to_string(c.scene));
        SceneRun run(c.scene, 3000);
        run.pacing.present_ticks = 2;
        run.s.sync_count = c.count;
        ASSERT_EQ(run.frame(), FrameResult::kSceneEnded);
        if (c.scene == 6) {
            EXPECT_EQ(run.s.sync_tick, 3002);
        } else {
            EXPECT_EQ(run.timeline.mark_b, 3002);
        }
        if (c.scene == 10) {
            EXPECT_EQ(run.timeline.mark_c, 3002);
        }
    }
}

TEST(TilesToFirstPicture, EndsAtS56EvenWhenAFrameGapStepsOverIt) {
    struct Case {
        std::uint16_t elapsed;
        bool ends;
    };
    // 130 and 600: s = 65 and 300, where 64 - s as an unsigned count is far above 8.
    const Case cases[] = {{110, false}, {111, false}, {112, true}, {130, true}, {600, true}};
    for (const Case& c : cases) {
        SceneRun run(11, std::uint16_t(2000 + c.elapsed));
        run.timeline.mark_b = run.timeline.mark_c = 2000;
        EXPECT_EQ(run.frame(), c.ends ? FrameResult::kSceneEnded : FrameResult::kShown)
            << c.elapsed;
    }
}

TEST(TilesToFirstPicture, ClearsItsTilesOnceAndHandsOverToThePictureWhole) {
    SceneRun run(11, 2000);
    run.timeline.mark_b = run.timeline.mark_c = 2000;
    run.s.buffers.work_screen[1]->bytes.fill(0xAB);
    run.s.buffers.work_screen[2]->bytes.fill(0xAB);
    // At s = 0 the new picture is zoomed far out: each tile's corner pixel is not drawn.
    ASSERT_EQ(run.frame(), FrameResult::kShown);
    EXPECT_EQ(gfx::load_pixel(run.screen(2).at(0, 0)), 0u);
    run.s.buffers.work_screen[2]->at(0, 0)[0] = 0xAB;
    ASSERT_EQ(run.frame(), FrameResult::kShown);
    EXPECT_EQ(run.screen(2).at(0, 0)[0], 0xAB) << "cleared once, not every frame";

    run.pacing.now = 2111;
    ASSERT_EQ(run.frame(), FrameResult::kShown);  // s = 55, the last spinning frame
    ASSERT_EQ(run.frame(), FrameResult::kSceneEnded);
    ASSERT_EQ(run.frame(), FrameResult::kShown);  // scene 12, at the same tick
    gfx::ScreenBuffer expected;
    show::pulse_picture(*run.s.assets.img_wmogr, expected, 2112, run.timeline.mark_c);
    EXPECT_TRUE(same_colours(run.s.frame, expected));
}

TEST(StraightTunnel, TheFrameThatReachesTenEndsWithoutABlurOrAPresentation) {
    SceneRun run(16, 4000);
    run.pacing.keep_copies = true;
    const gfx::Texture& texture = *run.s.buffers.gen_texture[5];
    run.s.sync_count = 9;
    ASSERT_EQ(run.frame(), FrameResult::kShown);
    gfx::ScreenBuffer expected;
    fx::draw_cylinder_tunnel(expected, texture, 4000, {0, 0, 0});
    fx::blur_screen(expected, expected);
    EXPECT_TRUE(same_colours(run.pacing.copies.back(), expected));

    run.s.sync_count = 10;
    run.s.sync_tick = 3990;
    ASSERT_EQ(run.frame(), FrameResult::kSceneEnded);
    EXPECT_EQ(run.pacing.shown.size(), 1u);
    fx::draw_cylinder_tunnel(expected, texture, 4001, {0, 0, 0});
    EXPECT_TRUE(same_colours(run.s.frame, expected)) << "the tunnel as drawn, not blurred";
    EXPECT_EQ(run.timeline.mark_a, 3990) << "the tumbling counts from the sync command";

    // Scene 17's first frame follows at the same tick, tumbling by 2 * 11 already.
    ASSERT_EQ(run.frame(), FrameResult::kShown);
    fx::draw_cylinder_tunnel(expected, texture, 4001, {22, 11, 5});
    fx::blur_screen(expected, expected);
    EXPECT_TRUE(same_colours(run.pacing.copies.back(), expected));
}

TEST(TextCloud, WhatIsLeftFadesBy32_32_16AfterEachPresentationUntilBlack) {
    SceneRun run(20, 9000);
    run.pacing.keep_copies = true;
    run.s.frame.bytes.fill(255);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(run.frame(), FrameResult::kShown);
        gfx::ScreenBuffer faded = run.pacing.copies.back();
        for (std::size_t p = 0; p < gfx::ScreenBuffer::kBytes; p += 4) {
            faded.bytes[p] = std::uint8_t(std::max(0, faded.bytes[p] - 32));
            faded.bytes[p + 1] = std::uint8_t(std::max(0, faded.bytes[p + 1] - 32));
            faded.bytes[p + 2] = std::uint8_t(std::max(0, faded.bytes[p + 2] - 16));
        }
        ASSERT_TRUE(faded.bytes == run.s.frame.bytes) << "frame " << i;
    }
    // The sky: no landscape and no particle reaches it, so after 16 frames it is black.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(gfx::load_pixel(run.s.frame.at(x, y)) & 0xFFFFFF, 0u) << x << ", " << y;
    EXPECT_EQ(run.timeline.scene, 20);
}

TEST(TextCloud, UpAndDownMoveTheCloud) {
    auto picture = [](std::int16_t tweak_y) {
        SceneRun run(20, 9000);
        run.s.tweak_y = tweak_y;
        run.frame();
        return run.s.frame.bytes;
    };
    const auto untouched = picture(0);
    EXPECT_FALSE(picture(-250) == untouched) << "nearer";
    EXPECT_FALSE(picture(50) == untouched) << "farther";
    EXPECT_TRUE(picture(0) == untouched);
}

// The turned colour map and its heights stand from frame to frame while the angle (tick / 4)
// does: frames drawn so equal frames that turn the map again every time, and a scene entered with
// another picture left in the scratch texture and the heights turns its own.
TEST(TextCloud, TheTurnedMapOfTheFrameBeforeServesWhileItsAngleStands) {
    auto frames = [](bool turn_every_frame, bool leftovers) {
        SceneRun run(20, 8998);  // ticks 8998 .. 9007: angles 2249 .. 2251, two changes
        if (leftovers) {
            run.s.buffers.scratch_texture_a->bytes.fill(0x77);
            run.s.buffers.height_map->bytes.fill(0x33);
            run.stage.turned_map_angle = 8998 >> 2;
        }
        std::vector<gfx::ScreenBuffer> shown;
        for (int i = 0; i < 10; ++i) {
            if (turn_every_frame) run.stage.turned_map_angle = -1;
            EXPECT_EQ(run.frame(), FrameResult::kShown);
            shown.push_back(run.s.frame);
        }
        return shown;
    };
    const auto each = frames(true, false);
    const auto kept = frames(false, false), after_others = frames(false, true);
    for (std::size_t i = 0; i < each.size(); ++i) {
        EXPECT_TRUE(kept[i].bytes == each[i].bytes) << "frame " << i;
        EXPECT_TRUE(after_others[i].bytes == each[i].bytes) << "frame " << i << ", after others";
    }
}

}  // namespace
