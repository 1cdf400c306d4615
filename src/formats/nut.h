// The NUT container's framing, as ffmpeg reads it: one stream of pictures and one of sound
// interleaved in a single byte stream, so that whoever feeds an encoder through a pipe writes one
// pipe in time order and can never wait on one input while the encoder waits on the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formats::nut {

// Uncompressed pictures: four bytes a pixel in the order blue, green, red, unused (ffmpeg's
// bgr0), `rate_numerator / rate_denominator` frames a second.
struct VideoStream {
    std::uint32_t width = 0, height = 0;
    std::uint32_t rate_numerator = 70, rate_denominator = 1;
};

// 16-bit little-endian samples, channels interleaved.
struct AudioStream {
    std::uint32_t sample_rate = 44100;
    std::uint32_t channels = 2;
};

// Stream 0 is the video, stream 1 the sound.
inline constexpr int kVideo = 0;
inline constexpr int kAudio = 1;

// The file's start: its identification, the main header, the two stream headers and the one
// synchronisation point a reader looks for before the first frame.
std::vector<std::uint8_t> file_header(const VideoStream& video, const AudioStream& audio);

// What goes before a frame's bytes: its stream, time and size.
struct FrameHeader {
    std::array<std::uint8_t, 40> bytes{};
    std::size_t size = 0;
    std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

// The frames of the two streams in the order they are written. A frame's time is coded by its
// low bits when the reader, who knows the stream's previous time, can tell the rest; else whole.
class Frames {
  public:
    // A key frame (every frame is one) of `frame_bytes` bytes of `stream` at `pts`: video, the
    // frame's number; sound, the number of sample frames before it.
    FrameHeader header(int stream, std::uint64_t pts, std::uint64_t frame_bytes);

  private:
    std::array<std::uint64_t, 2> last_pts_{0, 0};
};

// The container's checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected, starting at 0.
std::uint32_t checksum(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace formats::nut
