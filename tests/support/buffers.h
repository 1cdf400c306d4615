// Picture buffers for the tests and the benchmarks: one byte throughout, random bytes, and the
// start-up texture set.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "gfx/types.h"

namespace testing_support {

// Any buffer with a `bytes` array (screen, texture, byte map, corner grid), every byte `value`.
template <class Buffer>
std::unique_ptr<Buffer> filled(std::uint8_t value) {
    auto buffer = std::make_unique<Buffer>();
    buffer->bytes.fill(value);
    return buffer;
}

// Bytes drawn from `rng`, which goes on from there, each below `modulo`.
template <class Buffer>
std::unique_ptr<Buffer> random_buffer(std::mt19937& rng, unsigned modulo = 256) {
    auto buffer = std::make_unique<Buffer>();
    for (auto& b : buffer->bytes) b = std::uint8_t(rng() % modulo);
    return buffer;
}

// The same from a sequence of its own, started at `seed`.
template <class Buffer>
std::unique_ptr<Buffer> random_buffer(std::uint32_t seed, unsigned modulo = 256) {
    std::mt19937 rng(seed);
    return random_buffer<Buffer>(rng, modulo);
}

// A texture whose texel (x, y) holds blue x, green y and the given red and fourth byte, so that a
// pixel drawn from it tells which texel it shows.
inline std::unique_ptr<gfx::Texture> coordinate_texture(std::uint8_t red, std::uint8_t fourth) {
    auto t = std::make_unique<gfx::Texture>();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = t->at(x, y);
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = red, p[3] = fourth;
        }
    return t;
}

// The nine textures gfx::generate_startup_textures fills, each holding `before` until then.
class StartupTextures {
  public:
    explicit StartupTextures(std::uint8_t before = 0) {
        for (auto& t : textures) {
            owned_.push_back(filled<gfx::Texture>(before));
            t = owned_.back().get();
        }
    }
    std::array<gfx::Texture*, 9> textures{};

  private:
    std::vector<std::unique_ptr<gfx::Texture>> owned_;
};

}  // namespace testing_support
