// The sine tables' fixed points and their cosine halves.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fx/trig_tables.h"

namespace {

class TrigTables : public ::testing::Test {
protected:
    // GoogleTest builds a fresh fixture for each test and runs this first, so no test reads the
    // tables before they are filled.
    void SetUp() override { fx::init_trig_tables(); }
};

TEST_F(TrigTables, SineTable8FixedPoints) {
    struct Case { int index; int value; };
    // Entry 319 is 63 steps past a full turn: 127 * sin(63 * 360 / 256 degrees) is 126.96, which
    // rounds to 127.
    for (auto [index, value] : {Case{0, 0}, {64, 127}, {128, 0}, {192, -127}, {256, 0}, {320 - 1, 127}})
        EXPECT_EQ(fx::sine_table_8[index], value) << "entry " << index;
}

TEST_F(TrigTables, SineTable8CosineHalfIsRoundedCosine) {
    // A quarter turn is 64 entries, so the last angle reads entry 255 + 64 = 319.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(fx::sine_table_8[i + 64], std::lrint(127 * std::cos(i * 2 * std::numbers::pi / 256)))
            << "angle " << i;
}

TEST_F(TrigTables, SineTable16Extremes) {
    EXPECT_EQ(fx::sine_table_16[0], 0);
    EXPECT_EQ(fx::sine_table_16[128], 32767);
    EXPECT_EQ(fx::sine_table_16[256], 0);
    EXPECT_EQ(fx::sine_table_16[384], -32767);
    // 639 - 512 = 127, so the last entry repeats the first turn.
    EXPECT_EQ(fx::sine_table_16[639], fx::sine_table_16[127]);
}

}  // namespace
