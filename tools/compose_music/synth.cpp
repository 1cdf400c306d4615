// Sample synthesis: deterministic (fixed noise seed), loops built from whole cycles so seams are
// smooth.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace compose {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A fixed xorshift sequence: the same noise on every build.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

  private:
    std::uint32_t state_;
};

// Two-pole state-variable filter, used for band-passed and high-passed noise.
class Svf {
  public:
    Svf(double cutoff, double q)
        : f_(2.0 * std::sin(3.141592653589793 * cutoff / kSampleRate)), q_(1.0 / q) {}
    double low = 0, band = 0, high = 0;
    void step(double in) {
        low += f_ * band;
        high = in - low - q_ * band;
        band += f_ * high;
    }

  private:
    double f_, q_;
};

double loudest(const std::vector<double>& v) {
    double m = 1e-9;
    for (double x : v) m = std::max(m, std::abs(x));
    return m;
}

// 16-bit frames in which a sample of size `loudest` reaches `peak` of full scale.
std::vector<std::int16_t> scaled(const std::vector<double>& v, double loudest, double peak) {
    std::vector<std::int16_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lrint(v[i] / loudest * peak * 32767.0));
    return out;
}

std::vector<std::int16_t> to_frames(std::vector<double> v, double peak = 0.9) {
    const double m = loudest(v);
    // The last 4 ms fade to zero so a one-shot never ends on a step.
    const std::size_t fade = std::min<std::size_t>(v.size(), 133);
    for (std::size_t i = 0; i < fade; ++i) v[v.size() - 1 - i] *= static_cast<double>(i) / fade;
    return scaled(v, m, peak);
}

std::size_t frames_for(double seconds) {
    return static_cast<std::size_t>(seconds * kSampleRate);
}

// Additive tone whose partials all complete whole cycles in `loop` frames, so that once the
// attack (the first `attack` frames) is over the loop repeats without a seam. Each partial is
// (cycles per loop, amplitude, attack boost): the boost decays over the attack, brightening the
// onset without touching the loop.
struct Partial {
    int cycles;
    double amplitude;
    double boost = 0.0;
};

Tone additive(const std::vector<Partial>& partials, int base_cycles, std::uint32_t loop,
              std::uint32_t attack, double noise_amount = 0.0, std::uint32_t seed = 1) {
    std::vector<double> v(attack + loop);
    Noise noise(seed);
    Svf breath(2500.0, 1.2);
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double a = n < attack ? 1.0 - static_cast<double>(n) / attack : 0.0;
        double s = 0;
        for (const auto& p : partials) {
            const double amp = p.amplitude * (1.0 + p.boost * a * a);
            s += amp * std::sin(kTwoPi * p.cycles * static_cast<double>(n % loop) / loop);
        }
        if (noise_amount > 0) {
            breath.step(noise.next());
            s += noise_amount * a * breath.band;
        }
        v[n] = s;
    }
    Tone t;
    t.frames = scaled(v, loudest(v), 0.9);
    t.loop_start = attack;
    t.loop_length = loop;
    t.pitch = kSampleRate * base_cycles / loop;
    return t;
}

// A hi-hat: high-passed noise decaying over `decay` seconds.
std::vector<std::int16_t> hat(double seconds, std::uint32_t seed, double cutoff, double decay) {
    std::vector<double> v(frames_for(seconds));
    Noise noise(seed);
    Svf hp(cutoff, 0.7);
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = n / kSampleRate;
        hp.step(noise.next());
        v[n] = hp.high * std::exp(-t / decay);
    }
    return to_frames(v, 0.8);
}

}  // namespace

void tune_sample(xm_writer::XmSample& sample, double pitch) {
    // A note n plays at 8363 * 2^((n - 49 + relative + finetune / 128) / 12) Hz; the sample
    // should play at its own rate when n has the pitch it was recorded at (A-4 = note 58, 440 Hz).
    const double x = 12.0 * std::log2(kSampleRate * 440.0 / (8363.0 * pitch)) - 9.0;
    const double relative = std::floor(x + 0.5);
    sample.relative_note = static_cast<std::int8_t>(relative);
    sample.finetune =
        static_cast<std::int8_t>(std::clamp(std::lrint((x - relative) * 128.0), -128L, 127L));
}

std::vector<std::int16_t> kick() {
    std::vector<double> v(frames_for(0.55));
    Noise noise(7);
    double phase = 0;
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = n / kSampleRate;
        const double f = 46.0 + 95.0 * std::exp(-t / 0.03);
        phase += kTwoPi * f / kSampleRate;
        const double body = std::sin(phase) * std::exp(-t / 0.22);
        const double click = t < 0.003 ? noise.next() * 0.3 * (1 - t / 0.003) : 0.0;
        v[n] = std::tanh(1.6 * (body + click));
    }
    return to_frames(v);
}

std::vector<std::int16_t> snare() {
    std::vector<double> v(frames_for(0.35));
    Noise noise(11);
    Svf band(3800.0, 0.8);
    double phase = 0;
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = n / kSampleRate;
        phase += kTwoPi * (175.0 + 60.0 * std::exp(-t / 0.015)) / kSampleRate;
        band.step(noise.next());
        v[n] = 0.8 * std::sin(phase) * std::exp(-t / 0.05) + 1.1 * band.band * std::exp(-t / 0.09) +
               0.25 * band.high * std::exp(-t / 0.03);
    }
    return to_frames(v);
}

std::vector<std::int16_t> rim() {
    std::vector<double> v(frames_for(0.12));
    Noise noise(13);
    Svf band(2200.0, 2.0);
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = n / kSampleRate;
        band.step(noise.next());
        v[n] = std::sin(kTwoPi * 1650.0 * t) * std::exp(-t / 0.008) +
               0.7 * std::sin(kTwoPi * 480.0 * t) * std::exp(-t / 0.018) +
               0.6 * band.band * std::exp(-t / 0.006);
    }
    return to_frames(v, 0.85);
}

std::vector<std::int16_t> closed_hat() {
    return hat(0.09, 17, 7500.0, 0.018);
}

std::vector<std::int16_t> open_hat() {
    return hat(0.45, 19, 6500.0, 0.12);
}

std::vector<std::int16_t> shaker() {
    std::vector<double> v(frames_for(0.11));
    Noise noise(23);
    Svf band(5200.0, 1.5);
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = n / kSampleRate;
        band.step(noise.next());
        const double env = std::min(1.0, t / 0.012) * std::exp(-t / 0.035);
        v[n] = band.band * env;
    }
    return to_frames(v, 0.7);
}

std::vector<std::int16_t> crash() {
    std::vector<double> v(frames_for(2.4));
    Noise noise(29);
    Svf hp(4200.0, 0.6);
    const double ring[] = {3120.0, 4510.0, 5870.0, 7330.0};
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = n / kSampleRate;
        hp.step(noise.next());
        double metal = 0;
        for (double f : ring) metal += std::sin(kTwoPi * f * t + f);
        v[n] = (hp.high + 0.08 * metal) * std::exp(-t / 0.7) * std::min(1.0, t / 0.002);
    }
    return to_frames(v, 0.75);
}

Tone bass() {
    // Recorded near C-2 (32 cycles in 16384 frames = 65.3 Hz): round, mostly fundamental.
    return additive(
        {{32, 1.0, 0.3}, {64, 0.32, 1.5}, {96, 0.1, 3.0}, {128, 0.04, 4.0}, {160, 0.0, 0.0}}, 32,
        16384, 1024);
}

Tone skank() {
    // A bright pluck: strong upper partials that fall away over the attack.
    std::vector<Partial> p;
    for (int h = 1; h <= 14; ++h) p.push_back({32 * h, 0.9 / std::pow(h, 1.2), 1.5 + h * 0.25});
    return additive(p, 32, 4096, 2400, 0.4, 31);
}

Tone organ() {
    // Drawbars 16', 8', 5 1/3', 4', 2 2/3', 2' over a C-4 fundamental.
    return additive({{16, 0.55}, {32, 1.0}, {48, 0.5}, {64, 0.45}, {96, 0.25}, {128, 0.15}}, 32,
                    4096, 256);
}

Tone pad() {
    // Three slightly detuned band-limited saws (128 +- 1 cycles per loop, +-13 cents).
    std::vector<Partial> p;
    for (int d : {-1, 0, 1})
        for (int h = 1; h <= 20; ++h) {
            const double soft = 1.0 / (1.0 + (h / 7.0) * (h / 7.0));
            p.push_back({h * (128 + d), soft / h * (d == 0 ? 1.0 : 0.8)});
        }
    return additive(p, 128, 16384, 512);
}

Tone lead() {
    // Reed voice: odd partials strong, even ones weaker, a breath of noise at the onset.
    std::vector<Partial> p;
    for (int h = 1; h <= 12; ++h)
        p.push_back({64 * h, (h % 2 ? 1.0 : 0.45) / h, h > 3 ? 0.8 : 0.0});
    return additive(p, 64, 8192, 1200, 0.5, 37);
}

Tone horn() {
    // Brassy: saw partials that are brightest at the onset, a second voice 1 cycle apart.
    std::vector<Partial> p;
    for (int d : {0, 1})
        for (int h = 1; h <= 16; ++h)
            p.push_back({h * (64 + d), 1.0 / h / (1.0 + h / 6.0), h > 4 ? 1.2 : 0.4});
    return additive(p, 64, 8192, 2000);
}

}  // namespace compose
