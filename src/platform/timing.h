// The machine's clocks as the demo counts them: the PC timer's input clock and the sound's rate.
#pragma once

#include <cstdint>

namespace platform {

// Time is counted in periods of the PC timer's input clock.
inline constexpr std::uint32_t kPitHz = 1193182;
// One 70 Hz tick of the show (70.002 Hz), and one frame of the 70 Hz display.
inline constexpr std::uint32_t kTickPeriod = 17045;
// The music is mixed at this rate, 16-bit stereo.
inline constexpr int kMixRate = 44100;

}  // namespace platform
