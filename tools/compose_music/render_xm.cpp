// render_xm: plays a module through libxmp into a 16-bit stereo WAV file (44100 Hz).
#include <xmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Renders the requested length of a module into one memory buffer with libxmp, then writes a
// 44-byte WAV header and the samples. The output is opened only after rendering, so a module that
// fails to load leaves it untouched. Bad arguments return 2, load and write failures 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_xm MODULE.xm OUTPUT.wav SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[3]);
    // Written as a negated range so that NaN fails as well; text that is no number becomes 0 and
    // fails too.
    if (!(seconds > 0 && seconds < 3600)) {
        std::fprintf(stderr, "render_xm: SECONDS must be 0..3600\n");
        return 2;
    }
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module(ctx, argv[1]) != 0) {
        std::fprintf(stderr, "render_xm: cannot load %s\n", argv[1]);
        return 1;
    }
    constexpr int kRate = 44100;
    xmp_start_player(ctx, kRate, 0);
    const std::size_t frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> pcm(frames * 2);
    // The size is in bytes, two per sample; the final 0 turns off loop checking, so a short module
    // plays on until the buffer is full.
    xmp_play_buffer(ctx, pcm.data(), static_cast<int>(pcm.size() * 2), 0);
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);

    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::fprintf(stderr, "render_xm: cannot write %s\n", argv[2]);
        return 1;
    }
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "render_xm: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
