// Writes the XM 1.04 layout: 336-byte header, packed patterns, instruments with their samples.
#include "xm_writer/xm_writer.h"

#include <fstream>
#include <stdexcept>

#include "base/little_endian.h"

namespace xm_writer {
namespace {

// Turns an XmModule into the bytes of an XM file. check() goes over the whole module first and
// throws at the first broken limit, so the writing functions can narrow values to bytes and words
// without testing them again. They all append to one Bytes buffer, which makes the order of calls
// the file layout: header, order table, patterns, then each instrument with its samples.
// write_xm_file() builds all the bytes before it opens the path, so a refused module leaves an
// existing file as it was.
class Bytes {
  public:
    void u8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) { base::append_le16(out_, static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) { base::append_le32(out_, v); }
    // Writes exactly width bytes: abc in width 5 gives a, b, c, 0, 0. A text that fills the field
    // gets no closing zero.
    void text(const std::string& s, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
    std::size_t size() const { return out_.size(); }
    void patch_u16(std::size_t at, unsigned v) {
        base::store_le16(out_.data() + at, static_cast<std::uint16_t>(v));
    }
    std::vector<std::uint8_t> take() { return std::move(out_); }

  private:
    std::vector<std::uint8_t> out_;
};

[[noreturn]] void fail(const std::string& what) {
    throw std::invalid_argument("XM writer: " + what);
}

void check_name(const std::string& name, std::size_t width, const std::string& what) {
    if (name.size() > width)
        fail(what + " \"" + name + "\" is longer than " + std::to_string(width));
}

// The point count is tested even for a disabled envelope, because the file has room for 12 points
// and the count byte is written either way.
void check_envelope(const XmEnvelope& env, const std::string& what) {
    if (env.points.size() > 12) fail(what + " has more than 12 points");
    if (!env.enabled) return;
    if (env.points.empty()) fail(what + " is enabled without points");
    const auto n = env.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (env.points[i].y > 64) fail(what + " point above 64");
        if (i > 0 && env.points[i].x <= env.points[i - 1].x) fail(what + " x not rising");
    }
    // These are point indexes: with 3 points the highest is 2. A loop may start and end on the
    // same point.
    if (env.sustain && env.sustain_point >= n) fail(what + " sustain point out of range");
    if (env.loop && (env.loop_start > env.loop_end || env.loop_end >= n))
        fail(what + " loop out of range");
}

void check(const XmModule& m) {
    check_name(m.name, 20, "module name");
    check_name(m.tracker_name, 20, "tracker name");
    if (m.channels < 1 || m.channels > 32) fail("channel count must be 1..32");
    if (m.speed < 1 || m.speed > 31) fail("speed must be 1..31");
    if (m.bpm < 32 || m.bpm > 255) fail("BPM must be 32..255");
    if (m.orders.empty() || m.orders.size() > 256) fail("order list must have 1..256 entries");
    if (m.restart_position >= m.orders.size()) fail("restart position beyond the order list");
    if (m.patterns.empty() || m.patterns.size() > 256) fail("there must be 1..256 patterns");
    for (auto o : m.orders)
        if (o >= m.patterns.size()) fail("order list names pattern " + std::to_string(o));
    for (std::size_t p = 0; p < m.patterns.size(); ++p) {
        const auto& pat = m.patterns[p];
        const std::string what = "pattern " + std::to_string(p);
        if (pat.rows < 1 || pat.rows > 256) fail(what + " must have 1..256 rows");
        if (pat.channels != m.channels) fail(what + " has the wrong channel count");
        // cells can be changed apart from rows; write_pattern() stores rows but walks cells, so
        // the two must agree.
        if (pat.cells.size() != static_cast<std::size_t>(pat.rows) * m.channels)
            fail(what + " cell count is not rows x channels");
        for (const auto& c : pat.cells) {
            if (c.note > kXmKeyOff) fail(what + " has a note above 97");
            // Instruments count from 1 and 0 means none, so a value equal to the size is valid.
            if (c.instrument > m.instruments.size()) fail(what + " names a missing instrument");
            if (c.effect > 35) fail(what + " has an effect above 35");
        }
    }
    if (m.instruments.size() > 128) fail("more than 128 instruments");
    for (std::size_t i = 0; i < m.instruments.size(); ++i) {
        const auto& ins = m.instruments[i];
        const std::string what = "instrument " + std::to_string(i + 1);
        check_name(ins.name, 22, what + " name");
        if (ins.samples.size() > 16) fail(what + " has more than 16 samples");
        // An instrument without samples may keep its zero-filled table, which would otherwise fail
        // as 0 >= 0.
        for (auto s : ins.note_sample)
            if (!ins.samples.empty() && s >= ins.samples.size())
                fail(what + " maps a note to a missing sample");
        check_envelope(ins.volume_envelope, what + " volume envelope");
        check_envelope(ins.panning_envelope, what + " panning envelope");
        if (ins.vibrato_type > 3) fail(what + " vibrato type must be 0..3");
        if (ins.fadeout > 0xfff) fail(what + " fadeout above 4095");
        for (const auto& s : ins.samples) {
            const std::string swhat = what + " sample \"" + s.name + "\"";
            check_name(s.name, 22, what + " sample name");
            if (s.volume > 64) fail(swhat + " volume above 64");
            const std::uint64_t len = s.data.size();
            if (len * (s.sixteen_bit ? 2 : 1) > 0xffffffffu) fail(swhat + " is too long");
            // The sum is taken in 64 bits: a start of 0xffffffff plus a length of 2 would wrap to
            // 1 in 32 bits and pass.
            if (s.loop != XmLoop::kNone &&
                (s.loop_length == 0 || std::uint64_t{s.loop_start} + s.loop_length > len))
                fail(swhat + " loop outside the sample");
            // The writer keeps just the low byte, so 200 would silently come back as -56.
            if (!s.sixteen_bit)
                for (auto v : s.data)
                    if (v < -128 || v > 127) fail(swhat + " 8-bit value out of range");
        }
    }
}

void write_envelope_points(Bytes& b, const XmEnvelope& env) {
    for (std::size_t i = 0; i < 12; ++i) {
        b.u16(i < env.points.size() ? env.points[i].x : 0);
        b.u16(i < env.points.size() ? env.points[i].y : 0);
    }
}

unsigned envelope_flags(const XmEnvelope& env) {
    return (env.enabled ? 1u : 0u) | (env.sustain ? 2u : 0u) | (env.loop ? 4u : 0u);
}

// The packed size comes before the cells but is known only after them, so a zero holds its place
// and is patched at the end.
void write_pattern(Bytes& b, const XmPattern& pat) {
    b.u32(9);  // pattern header length
    b.u8(0);   // packing type
    b.u16(static_cast<unsigned>(pat.rows));
    const std::size_t size_at = b.size();
    b.u16(0);
    const std::size_t start = b.size();
    for (const auto& c : pat.cells) {
        // Packed form: a flag byte (bit 7 set) naming which of the five fields follow.
        unsigned flags = 0x80;
        // Zero fields are left out: an empty cell is the single byte 0x80, and a cell with just
        // param 0x37 is 0x90 0x37.
        if (c.note) flags |= 1;
        if (c.instrument) flags |= 2;
        if (c.volume) flags |= 4;
        if (c.effect) flags |= 8;
        if (c.param) flags |= 16;
        // This works because check() keeps notes at 97 or below: bit 7 stays clear, which tells a
        // reader it is no flag byte.
        if (flags == 0x9f) {
            b.u8(c.note);  // all five present: the unpacked form is one byte shorter
        } else {
            b.u8(flags);
            if (c.note) b.u8(c.note);
        }
        if (c.instrument) b.u8(c.instrument);
        if (c.volume) b.u8(c.volume);
        if (c.effect) b.u8(c.effect);
        if (c.param) b.u8(c.param);
    }
    const std::size_t packed = b.size() - start;
    // Within check()'s limits the largest pattern is 256 x 32 cells of 5 bytes, 40960, which fits
    // the 16-bit field.
    if (packed > 0xffff) fail("a pattern packs to more than 65535 bytes");
    b.patch_u16(size_at, static_cast<unsigned>(packed));
}

void write_instrument(Bytes& b, const XmInstrument& ins) {
    // The size counts this field too: 33 bytes up to the note table, 96 for the table, 96 for both
    // sets of envelope points, 16 for the settings after them and 22 reserved.
    b.u32(263);
    b.text(ins.name, 22);
    b.u8(0);  // type
    b.u16(static_cast<unsigned>(ins.samples.size()));
    b.u32(40);  // sample header size
    for (auto s : ins.note_sample) b.u8(s);
    write_envelope_points(b, ins.volume_envelope);
    write_envelope_points(b, ins.panning_envelope);
    b.u8(static_cast<unsigned>(ins.volume_envelope.points.size()));
    b.u8(static_cast<unsigned>(ins.panning_envelope.points.size()));
    for (const XmEnvelope* env : {&ins.volume_envelope, &ins.panning_envelope}) {
        b.u8(env->sustain_point);
        b.u8(env->loop_start);
        b.u8(env->loop_end);
    }
    b.u8(envelope_flags(ins.volume_envelope));
    b.u8(envelope_flags(ins.panning_envelope));
    b.u8(ins.vibrato_type);
    b.u8(ins.vibrato_sweep);
    b.u8(ins.vibrato_depth);
    b.u8(ins.vibrato_rate);
    b.u16(ins.fadeout);
    b.zeros(22);  // reserved: fills the header to 263 bytes

    // All sample headers come first, then all sample data in the same order, so this loop and the
    // next cannot be merged.
    for (const auto& s : ins.samples) {
        const std::uint32_t unit = s.sixteen_bit ? 2 : 1;
        const bool looped = s.loop != XmLoop::kNone;
        // The model counts frames, the file bytes: 1000 16-bit frames with a loop of 300 from
        // frame 200 give length 2000, start 400 and loop length 600.
        b.u32(static_cast<std::uint32_t>(s.data.size()) * unit);
        b.u32(looped ? s.loop_start * unit : 0);
        b.u32(looped ? s.loop_length * unit : 0);
        b.u8(s.volume);
        b.u8(static_cast<std::uint8_t>(s.finetune));
        b.u8(static_cast<unsigned>(s.loop) | (s.sixteen_bit ? 0x10u : 0u));
        b.u8(s.panning);
        b.u8(static_cast<std::uint8_t>(s.relative_note));
        b.u8(0);  // reserved
        b.text(s.name, 22);
    }
    for (const auto& s : ins.samples) {
        // Sample data is stored as differences from the previous frame, wrapping.
        std::int16_t previous = 0;
        for (auto v : s.data) {
            // From 30000 to -30000 the difference of -60000 is stored as 5536; a reader adding it
            // to 30000 in 16 bits wraps back to -30000.
            const auto delta = static_cast<std::uint16_t>(v - previous);
            if (s.sixteen_bit)
                b.u16(delta);
            else
                b.u8(delta & 0xff);
            previous = v;
        }
    }
}

}  // namespace

std::vector<std::uint8_t> write_xm(const XmModule& m) {
    check(m);
    Bytes b;
    b.text("Extended Module: ", 17);
    b.text(m.name, 20);
    b.u8(0x1a);
    b.text(m.tracker_name, 20);
    b.u16(0x0104);
    // The size is 4 for itself, 16 for eight words and 256 for the order table, which is written
    // whole with zeros after the last entry.
    b.u32(276);  // header size, counted from this field
    b.u16(static_cast<unsigned>(m.orders.size()));
    b.u16(m.restart_position);
    b.u16(static_cast<unsigned>(m.channels));
    b.u16(static_cast<unsigned>(m.patterns.size()));
    b.u16(static_cast<unsigned>(m.instruments.size()));
    b.u16(m.linear_frequencies ? 1 : 0);
    b.u16(m.speed);
    b.u16(m.bpm);
    for (std::size_t i = 0; i < 256; ++i) b.u8(i < m.orders.size() ? m.orders[i] : 0);
    for (const auto& p : m.patterns) write_pattern(b, p);
    for (const auto& ins : m.instruments) write_instrument(b, ins);
    return b.take();
}

bool write_xm_file(const XmModule& module, const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    // Other exceptions, such as bad_alloc, pass through to the caller.
    try {
        bytes = write_xm(module);
    } catch (const std::invalid_argument& e) {
        error = e.what();
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so a full disk is caught by the test below; a partly written file then
    // stays at path.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace xm_writer
