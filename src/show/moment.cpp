// The overlay's words for a moment of the show.
#include "show/moment.h"

#include <cstdio>

#include "platform/timing.h"
#include "show/scenes.h"

namespace show {

std::string show_time(std::uint32_t tick) {
    // The product is taken in 64 bits: at 17045 counts a tick, the factor 100 would overflow 32
    // bits from tick 2520 on. Tick 2689 gives 3841 hundredths, shown as 0:38.41.
    const std::uint64_t hundredths =
        std::uint64_t(tick) * platform::kTickPeriod * 100 / platform::kPitHz;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%02u", unsigned(hundredths / 6000),
                  unsigned(hundredths / 100 % 60), unsigned(hundredths % 100));
    return text;
}

std::vector<std::string> moment_lines(const Moment& m) {
    // The range is checked first because scene() throws std::out_of_range for other numbers; here
    // they get the name "?".
    const std::string name =
        m.scene >= kFirstScene && m.scene <= kLastScene ? scene(m.scene).name : "?";
    std::vector<std::string> lines;
    lines.push_back("scene " + std::to_string(m.scene) + " " + name);
    lines.push_back("tick " + std::to_string(m.tick) + "  " + show_time(m.tick));
    lines.push_back("sync " + std::to_string(m.sync_count) + ", the last at tick " +
                    std::to_string(m.sync_tick));
    lines.push_back("order " + std::to_string(m.order) + "  row " + std::to_string(m.row));
    // The test is for a value, not for non-zero: a count of 0 reads "0 frames/s".
    lines.push_back(m.frames_per_second ? std::to_string(*m.frames_per_second) + " frames/s"
                                        : "paused");
    return lines;
}

}  // namespace show
