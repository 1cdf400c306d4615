// The timed run of the whole show: what it measured and the table it prints.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/frame.h"
#include "show/demo_show.h"
#include "video/video.h"

namespace show {

struct BenchmarkReport {
    SceneTimings scenes;                       // drawing, by scene
    std::uint32_t frames = 0;                  // frames presented
    std::chrono::nanoseconds wall{0};          // the whole show loop, everything included
    core::FramePacing::PresentTiming convert;  // the conversion into the display's format
    std::string display;                       // the display format, as display_format says
};

// "mode 410Fh, 32 bits a pixel, linear frame buffer": the chosen mode and how it is written.
std::string display_format(const video::VideoState& state);

// The report as console lines (CR LF): a line per scene with its frames drawn and their average
// and worst time, the frames per second of the whole run, the conversion's time per frame.
std::string benchmark_table(const BenchmarkReport& report);

}  // namespace show
