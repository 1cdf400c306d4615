// NUT framing: variable-length numbers, packets with their checksums, one table of frame codes
// in which every frame says its stream, time and size itself.
#include "formats/nut.h"

#include <numeric>
#include <string_view>

namespace formats::nut {

namespace {

// Start codes: 'N', a letter, and a fixed 48-bit tail.
constexpr std::uint64_t start_code(char letter, std::uint64_t tail) {
    return (std::uint64_t('N') << 56) | (std::uint64_t(std::uint8_t(letter)) << 48) | tail;
}
constexpr std::uint64_t kMainStartCode = start_code('M', 0x7A561F5F04ADull);
constexpr std::uint64_t kStreamStartCode = start_code('S', 0x11405BF2F9DBull);
constexpr std::uint64_t kSyncpointStartCode = start_code('K', 0xE4ADEECA4569ull);
constexpr std::string_view kFileId{"nut/multimedia container\0", 25};

// Version 4 with the pipe flag: no synchronisation point is needed between frames, so a stream
// of large pictures is not cut up by them (and the reader keeps no list of them).
constexpr std::uint64_t kVersion = 4;
constexpr std::uint64_t kMinorVersion = 1;
constexpr std::uint64_t kPipeFlag = 2;
constexpr std::uint64_t kMaxDistance = 65536;
// A frame's time goes by its low 15 bits while it stays within 16383 of the stream's last.
constexpr int kPtsShift = 15;

// Frame flags.
constexpr std::uint64_t kKey = 1, kCodedPts = 8, kStreamId = 16, kSizeMsb = 32, kChecksum = 64;

void put_v(std::vector<std::uint8_t>& out, std::uint64_t value) {
    std::uint8_t groups[10];
    int n = 0;
    do {
        groups[n++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) out.push_back(std::uint8_t(0x80 | groups[--n]));
    out.push_back(groups[0]);
}

void put_bytes(std::vector<std::uint8_t>& out, std::string_view bytes) {
    put_v(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    put_u32(out, std::uint32_t(value >> 32));
    put_u32(out, std::uint32_t(value));
}

// A packet: its start code, the distance to its end, the content and the content's checksum.
// The headers written here stay far below the 4096 bytes past which a header carries a checksum
// of its own.
void put_packet(std::vector<std::uint8_t>& out, std::uint64_t code,
                const std::vector<std::uint8_t>& content) {
    put_u64(out, code);
    put_v(out, content.size() + 4);
    out.insert(out.end(), content.begin(), content.end());
    put_u32(out, checksum(content));
}

struct Rational {
    std::uint64_t numerator, denominator;
};
Rational reduced(std::uint64_t numerator, std::uint64_t denominator) {
    const std::uint64_t g = std::gcd(numerator, denominator);
    return {numerator / g, denominator / g};
}

void put_stream_start(std::vector<std::uint8_t>& s, int id, int kind, std::string_view fourcc,
                      std::uint64_t max_pts_distance) {
    put_v(s, std::uint64_t(id));
    put_v(s, std::uint64_t(kind));  // 0 video, 1 sound
    put_bytes(s, fourcc);
    put_v(s, std::uint64_t(id));  // its time base is the id's entry
    put_v(s, kPtsShift);
    put_v(s, max_pts_distance);
    put_v(s, 0);  // no decoding delay
    put_v(s, 0);  // no stream flags
    put_bytes(s, {});
}

}  // namespace

std::uint32_t checksum(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    for (const std::uint8_t b : bytes) crc = (crc << 8) ^ table[(crc >> 24) ^ b];
    return crc;
}

std::vector<std::uint8_t> file_header(const VideoStream& video, const AudioStream& audio) {
    std::vector<std::uint8_t> out(kFileId.begin(), kFileId.end());
    // A video frame lasts denominator / numerator seconds; a sample frame 1 / rate.
    const Rational frame = reduced(video.rate_denominator, video.rate_numerator);
    const Rational sample = reduced(1, audio.sample_rate);

    std::vector<std::uint8_t> main;
    put_v(main, kVersion);
    put_v(main, kMinorVersion);
    put_v(main, 2);  // streams
    put_v(main, kMaxDistance);
    put_v(main, 2);  // time bases
    for (const Rational& base : {frame, sample}) {
        put_v(main, base.numerator);
        put_v(main, base.denominator);
    }
    // The frame codes: one run of 255 alike (code 'N' is never a frame's), each frame giving its
    // stream, whole time and size (size = size_msb x 1 + 0) and a header checksum.
    put_v(main, kKey | kCodedPts | kStreamId | kSizeMsb | kChecksum);
    put_v(main, 6);    // fields that follow
    put_v(main, 0);    // time difference (signed 0)
    put_v(main, 1);    // size multiplier
    put_v(main, 0);    // stream
    put_v(main, 0);    // size's low part
    put_v(main, 0);    // reserved
    put_v(main, 255);  // codes of this kind
    put_v(main, 0);    // elision headers beyond the empty one
    put_v(main, kPipeFlag);
    put_packet(out, kMainStartCode, main);

    std::vector<std::uint8_t> s;
    // About half a second in each stream's time base.
    put_stream_start(s, kVideo, 0, std::string_view("BGR\0", 4),
                     std::max<std::uint64_t>(1, video.rate_numerator / video.rate_denominator / 2));
    put_v(s, video.width);
    put_v(s, video.height);
    put_v(s, 0);  // sample aspect ratio unknown
    put_v(s, 0);
    put_v(s, 0);  // colour space unknown
    put_packet(out, kStreamStartCode, s);

    s.clear();
    put_stream_start(s, kAudio, 1, std::string_view("PSD\x10", 4), audio.sample_rate / 2);
    put_v(s, audio.sample_rate);
    put_v(s, 1);
    put_v(s, audio.channels);
    put_packet(out, kStreamStartCode, s);

    // Both streams' times start at 0 here.
    put_packet(out, kSyncpointStartCode, {0, 0});
    return out;
}

FrameHeader Frames::header(int stream, std::uint64_t pts, std::uint64_t frame_bytes) {
    std::vector<std::uint8_t> h;
    h.reserve(FrameHeader{}.bytes.size());
    h.push_back(0);  // the frame code
    put_v(h, std::uint64_t(stream));
    // The reader takes low bits as the time nearest to the stream's last one, within
    // [last - mask / 2, last + mask / 2 + 1]; anything else is sent whole, past the low bits.
    constexpr std::uint64_t mask = (std::uint64_t(1) << kPtsShift) - 1;
    std::uint64_t& last = last_pts_[std::size_t(stream)];
    const std::uint64_t low = pts & mask;
    const std::int64_t from = std::int64_t(last) - std::int64_t(mask / 2);
    const std::int64_t full =
        std::int64_t((std::uint64_t(std::int64_t(low) - from) & mask) + std::uint64_t(from));
    put_v(h, full == std::int64_t(pts) ? low : pts + (mask + 1));
    last = pts;
    put_v(h, frame_bytes);
    put_u32(h, checksum(h));
    FrameHeader header;
    std::copy(h.begin(), h.end(), header.bytes.begin());
    header.size = h.size();
    return header;
}

}  // namespace formats::nut
