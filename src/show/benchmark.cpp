// The benchmark's table: per scene, the whole run, and the conversion.
#include "show/benchmark.h"

#include <cstdio>

#include "show/scenes.h"

namespace show {

namespace {

double milliseconds(std::chrono::nanoseconds ns) {
    return double(ns.count()) / 1e6;
}

// The values go to snprintf as they are, so their types must match the format. Text past 159
// characters is cut, but the line end is added afterwards and survives.
std::string line(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return std::string(text) + "\r\n";
}

}  // namespace

std::string display_format(const video::VideoState& s) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04Xh", unsigned(s.mode_number));
    const char* access = s.access == video::AccessKind::kLinear   ? "linear frame buffer"
                         : s.access == video::AccessKind::kBanked ? "bank switching"
                                                                  : "VGA memory";
    std::string text = std::string("mode ") + mode + ", " + std::to_string(s.display_depth) +
                       " bits a pixel, " + access;
    // The palette is named at a depth of 8 alone, where pixels are palette indices.
    if (s.display_depth == 8)
        text += s.palette_kind == video::PaletteKind::kGray ? ", grey palette" : ", RGB palette";
    return text;
}

std::string benchmark_table(const BenchmarkReport& r) {
    std::string out = line("%-30s %8s %12s %10s", "scene", "frames", "average ms", "worst ms");
    // Drawing only; the whole run's rate below includes the music, the conversion and the rest.
    SceneTiming all;
    for (int n = kFirstScene; n <= kLastScene; ++n) {
        const SceneTiming& s = r.scenes[std::size_t(n - kFirstScene)];
        all.frames += s.frames;
        all.total += s.total;
        // Frames and totals add up, but the worst is a maximum. The average is thus weighted by
        // frames: 10 at 2 ms and 30 at 4 ms give 140 / 40 = 3.5 ms, not 3.
        all.worst = std::max(all.worst, s.worst);
        // A scene without frames would divide by zero below, so it gets dashes in the same column
        // widths.
        if (s.frames == 0) {
            out += line("%2d  %-26s %8s %12s %10s", n, scene(n).name, "-", "-", "-");
            continue;
        }
        out += line("%2d  %-26s %8u %12.3f %10.3f", n, scene(n).name, unsigned(s.frames),
                    milliseconds(s.total) / s.frames, milliseconds(s.worst));
    }
    if (all.frames > 0)
        out += line("%-30s %8u %12.3f %10.3f", "all scenes", unsigned(all.frames),
                    milliseconds(all.total) / all.frames, milliseconds(all.worst));
    const double seconds = double(r.wall.count()) / 1e9;
    // The rate comes from the wall time: 700 frames in 10 s print 70. A zero wall time prints 0
    // instead of dividing.
    out += line("%u frames in %.2f s: %.0f frames per second", unsigned(r.frames), seconds,
                seconds > 0 ? r.frames / seconds : 0.0);
    if (r.convert.frames > 0)
        out += line("conversion (%s): %.3f ms a frame", r.display.c_str(),
                    milliseconds(r.convert.total) / double(r.convert.frames));
    return out;
}

}  // namespace show
