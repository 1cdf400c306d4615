// The sine tables: 127 sin and 32767 sin, rounded to nearest with ties to even.
#include "gfx/sine_tables.h"

#include <cfenv>
#include <cmath>
#include <numbers>

namespace gfx {

SineTable8 sine_table_8{};
SineTable16 sine_table_16{};

void init_trig_tables() {
    // The floating-point unit's default state: nearest-even rounding, lrint honours it.
    std::fesetround(FE_TONEAREST);
    for (std::size_t i = 0; i < sine_table_8.size(); ++i)
        sine_table_8[i] =
            std::int8_t(std::lrint(std::sin(double(i) * std::numbers::pi / 128) * 127));
    for (std::size_t i = 0; i < sine_table_16.size(); ++i)
        sine_table_16[i] =
            std::int16_t(std::lrint(std::sin(double(i) * std::numbers::pi / 256) * 32767));
}

}  // namespace gfx
