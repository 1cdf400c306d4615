// Reading an XM module's pattern data for the rows that carry the sync command, and a playable
// copy.
#include "formats/xm_sync.h"

#include <cstring>

#include "base/little_endian.h"

namespace formats {

namespace {

constexpr char kXmSignature[] = "Extended Module: ";
constexpr std::size_t kSignatureSize = 17;
constexpr std::size_t kHeaderSizeOffset = 60;  // the header size counts from here
constexpr std::size_t kOrdersOffset = 80;
constexpr std::size_t kMaxChannels = 64;  // the player's own limit
constexpr std::size_t kMaxPatterns = 256;
constexpr std::size_t kMaxRows = 256;
constexpr std::size_t kPatternHeaderMin = 9;
constexpr std::size_t kInstrumentCountOffset = 72;
// An instrument header holds its sample count within its first 29 bytes, and the size of its
// sample headers within 33; each sample header is 40 bytes, its data length the first field.
constexpr std::size_t kInstrumentHeaderMin = 29;
constexpr std::size_t kSampleCountOffset = 27;
constexpr std::size_t kSampleHeaderBytes = 40;

// A bounds-checked little-endian reader over the module's bytes.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint8_t u8(std::size_t at) const { return bytes_[at]; }
    std::uint16_t u16(std::size_t at) const { return base::load_le16(bytes_.data() + at); }
    std::uint32_t u32(std::size_t at) const { return base::load_le32(bytes_.data() + at); }

  private:
    std::span<const std::uint8_t> bytes_;
};

// Walks the instruments after the patterns, counting what the file holds whole. It stops at the
// first instrument it cannot read: what follows a cut is not there.
XmContents count_contents(const Reader& in, std::size_t at, std::uint16_t instruments) {
    XmContents c;
    c.instruments_declared = instruments;
    for (std::uint16_t i = 0; i < instruments; ++i) {
        if (!in.has(at, kInstrumentHeaderMin)) break;
        const std::uint32_t header_size = in.u32(at);
        const std::uint16_t samples = in.u16(at + kSampleCountOffset);
        c.samples_declared += samples;
        if (header_size < kInstrumentHeaderMin) break;
        if (samples == 0) {
            // Nothing after its first bytes is read, and some trackers end the file there.
            ++c.instruments_whole;
            at += header_size;
            continue;
        }
        if (!in.has(at, header_size)) break;
        const std::size_t headers = at + header_size;
        if (!in.has(headers, std::size_t(samples) * kSampleHeaderBytes)) break;
        // The data of all the samples follows their headers, in the same order.
        std::size_t next = headers + std::size_t(samples) * kSampleHeaderBytes;
        std::uint32_t whole = 0;
        for (; whole < samples; ++whole) {
            const std::uint32_t length = in.u32(headers + whole * kSampleHeaderBytes);
            if (!in.has(next, length)) break;
            next += length;
        }
        c.samples_whole += whole;
        if (whole < samples) break;
        ++c.instruments_whole;
        at = next;
    }
    return c;
}

std::optional<XmScan> refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return std::nullopt;
}

}  // namespace

bool XmSyncMap::is_sync_row(int pattern, int row) const {
    if (pattern < 0 || std::size_t(pattern) >= sync_rows.size()) return false;
    const auto& rows = sync_rows[std::size_t(pattern)];
    return row >= 0 && std::size_t(row) < rows.size() && rows[std::size_t(row)];
}

std::uint32_t XmSyncMap::syncs_in_order_list() const {
    std::uint32_t count = 0;
    for (std::uint8_t pattern : orders) {
        if (pattern >= sync_rows.size()) continue;  // played as an empty pattern
        for (bool sync : sync_rows[pattern]) count += sync ? 1 : 0;
    }
    return count;
}

std::optional<XmScan> scan_xm(std::span<const std::uint8_t> bytes, std::string* why) {
    const Reader in(bytes);
    if (!in.has(0, kOrdersOffset) || std::memcmp(bytes.data(), kXmSignature, kSignatureSize) != 0)
        return refuse(why, "not an XM module");
    if (in.u16(58) != 0x0104) return refuse(why, "unsupported XM version");
    const std::uint32_t header_size = in.u32(kHeaderSizeOffset);
    const std::uint16_t song_length = in.u16(64);
    const std::uint16_t restart = in.u16(66);
    const std::uint16_t channels = in.u16(68);
    const std::uint16_t patterns = in.u16(70);
    if (song_length == 0 || song_length > 256) return refuse(why, "bad song length");
    if (channels == 0 || channels > kMaxChannels) return refuse(why, "bad channel count");
    if (patterns > kMaxPatterns) return refuse(why, "bad pattern count");
    if (header_size < kOrdersOffset - kHeaderSizeOffset + song_length ||
        !in.has(kHeaderSizeOffset, header_size))
        return refuse(why, "truncated header");

    XmScan scan;
    XmSyncMap& map = scan.map;
    map.orders.assign(bytes.begin() + kOrdersOffset, bytes.begin() + kOrdersOffset + song_length);
    map.restart = restart;
    map.channels = channels;
    map.sync_rows.resize(patterns);
    scan.playable.assign(bytes.begin(), bytes.end());

    std::size_t at = kHeaderSizeOffset + header_size;
    for (std::uint16_t p = 0; p < patterns; ++p) {
        if (!in.has(at, kPatternHeaderMin)) return refuse(why, "truncated pattern header");
        const std::uint32_t pattern_header = in.u32(at);
        const std::uint16_t rows = in.u16(at + 5);
        if (pattern_header < kPatternHeaderMin || !in.has(at, pattern_header))
            return refuse(why, "bad pattern header");
        if (in.u8(at + 4) != 0) return refuse(why, "unknown pattern packing");
        if (rows == 0 || rows > kMaxRows) return refuse(why, "bad row count");
        const std::uint16_t packed_size = in.u16(at + 7);
        const std::size_t data = at + pattern_header;
        if (!in.has(data, packed_size)) return refuse(why, "truncated pattern data");

        std::vector<bool>& sync = map.sync_rows[p];
        sync.assign(rows, false);
        // Each note is a flag byte naming the fields that follow (high bit set), or a note byte
        // followed by all four other fields. Packed data shorter than rows x channels leaves the
        // rest empty; a note cut off by the end of the data is malformed.
        std::size_t pos = data;
        const std::size_t end = data + packed_size;
        for (std::size_t row = 0; row < rows && pos < end; ++row) {
            for (std::size_t ch = 0; ch < channels && pos < end; ++ch) {
                const std::uint8_t lead = in.u8(pos);
                const std::uint8_t fields = (lead & 0x80) ? lead : 0x1F;
                if (lead & 0x80) ++pos;
                std::size_t field_at[5] = {};
                for (int f = 0; f < 5; ++f) {
                    if (!(fields & (1 << f))) continue;
                    if (pos >= end) return refuse(why, "pattern data ends inside a note");
                    field_at[f] = pos++;
                }
                const bool has_type = fields & 0x08;
                const bool has_param = fields & 0x10;
                const std::uint8_t type = has_type ? in.u8(field_at[3]) : 0;
                const std::uint8_t param = has_param ? in.u8(field_at[4]) : 0;
                if (type == kXmEffectSync) {
                    sync[row] = true;
                    scan.playable[field_at[3]] = 0;
                    if (has_param) scan.playable[field_at[4]] = 0;
                } else if (has_type && type == kXmEffectExtended && (param & 0xF0) == 0xF0) {
                    sync[row] = true;
                }
            }
        }
        at = end;
    }
    scan.contents = count_contents(in, at, in.u16(kInstrumentCountOffset));
    return scan;
}

}  // namespace formats
