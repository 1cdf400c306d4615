// Synthesised instrument samples for the soundtrack: drums from noise and swept sines, tonal
// voices.
#pragma once

#include <cstdint>
#include <vector>

#include "xm_writer/xm_writer.h"

namespace compose {

// Every sample is rendered at four times the XM base rate, so C-4 plays at this rate with a
// relative note of +24 and no finetune.
inline constexpr double kSampleRate = 8363.0 * 4.0;

// A tonal sample: its frames, the loop (frames) and the pitch its content is recorded at (Hz).
struct Tone {
    std::vector<std::int16_t> frames;
    std::uint32_t loop_start = 0;
    std::uint32_t loop_length = 0;
    double pitch = 0.0;
};

std::vector<std::int16_t> kick();
std::vector<std::int16_t> snare();
std::vector<std::int16_t> rim();
std::vector<std::int16_t> closed_hat();
std::vector<std::int16_t> open_hat();
std::vector<std::int16_t> shaker();
std::vector<std::int16_t> crash();

Tone bass();
Tone skank();  // plucked chord guitar, short and bright
Tone organ();
Tone pad();
Tone lead();  // reed lead (a melodica)
Tone horn();

// Relative note and finetune that make a sample recorded at `pitch` Hz sound at the pitch of
// the note it is played with.
void tune_sample(xm_writer::XmSample& sample, double pitch);

}  // namespace compose
