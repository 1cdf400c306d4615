// The XM writer: libxmp loads what it writes with the same patterns, instruments and samples.
#include "xm_writer/xm_writer.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "base/little_endian.h"

namespace {

using xm_writer::XmCell;
using xm_writer::XmModule;

// Two patterns, one 8-bit and one looped 16-bit instrument, and one instrument without samples.
XmModule fixture() {
    // A module that write_xm must accept as it stands: one test reads it back field by field, the
    // other spoils one thing at a time. Many numbers here are repeated as expectations below, so
    // change both together.
    XmModule m;
    m.name = "round trip";
    m.channels = 3;
    m.speed = 5;
    m.bpm = 90;
    // Indices into m.patterns, so 0 and 1 are the valid values. Three orders over two patterns
    // keep the song length distinct from the pattern count.
    m.orders = {1, 0, 1};
    // Must be below the number of orders; 3 is refused in the second test.
    m.restart_position = 1;
    // The row counts differ so that mixed-up patterns show; the 3 must equal m.channels.
    xm_writer::XmPattern a(8, 3), b(32, 3);
    // The fields are note, instrument, volume column, effect and parameter.
    a.at(0, 0) = {49, 1, 0x40, 0, 0};  // C-4, instrument 1, volume 48
    a.at(3, 2) = {xm_writer::kXmKeyOff, 0, 0, 0, 0};
    b.at(0, 1) = {61, 2, 0, 0x0e, 0xf7};     // C-5 with the extended effect E F7
    b.at(31, 2) = {1, 2, 0x50, 0x0f, 0x06};  // all five fields: the unpacked form
    m.patterns = {a, b};

    xm_writer::XmInstrument drum;
    drum.name = "drum";
    xm_writer::XmSample hit;
    hit.name = "hit";
    hit.sixteen_bit = false;
    // An 8-bit sample still sits in 16-bit elements, so its values must stay within -128 to 127: i
    // = 0 gives -128 and i = 7 gives 259 % 256 - 128 = -125.
    for (int i = 0; i < 300; ++i)
        hit.data.push_back(static_cast<std::int16_t>((i * 37) % 256 - 128));
    hit.volume = 40;
    hit.finetune = -16;
    hit.relative_note = 12;
    hit.panning = 64;
    drum.samples = {hit};

    xm_writer::XmInstrument pad;
    pad.name = "pad";
    xm_writer::XmSample tone;
    tone.name = "tone";
    for (int i = 0; i < 1000; ++i)
        tone.data.push_back(static_cast<std::int16_t>(std::lround(30000 * std::sin(i * 0.05))));
    // The step from -32768 to 32767 is 65535, which is stored as -1 and must add back up to 32767.
    tone.data[10] = -32768;  // extreme deltas wrap in 16 bits
    tone.data[11] = 32767;
    tone.loop = xm_writer::XmLoop::kForward;
    // The loop covers frames 200 to 799 of 1000, leaving a tail after it.
    tone.loop_start = 200;
    tone.loop_length = 600;
    tone.relative_note = -5;
    // Copied once tone is complete, so low has the same data, loop bounds and relative note and
    // differs in name and loop type.
    xm_writer::XmSample low = tone;
    low.name = "low";
    low.loop = xm_writer::XmLoop::kPingPong;
    pad.samples = {tone, low};
    // Counted from 0: notes 48 to 95 use the second sample, low, and those below stay on tone.
    for (int n = 48; n < 96; ++n) pad.note_sample[n] = 1;
    // The x values must rise from point to point. The sustain point is an index into this list, so
    // 2 means {40, 32}.
    pad.volume_envelope.points = {{0, 0}, {10, 64}, {40, 32}, {200, 0}};
    pad.volume_envelope.enabled = true;
    pad.volume_envelope.sustain = true;
    pad.volume_envelope.sustain_point = 2;
    pad.panning_envelope.points = {{0, 32}, {100, 40}};
    pad.panning_envelope.enabled = true;
    pad.panning_envelope.loop = true;
    pad.panning_envelope.loop_start = 0;
    pad.panning_envelope.loop_end = 1;
    pad.vibrato_type = 1;
    pad.vibrato_depth = 4;
    pad.vibrato_rate = 8;
    pad.vibrato_sweep = 2;
    pad.fadeout = 512;

    // Adds to the instrument count but not to the sample count, which stays at 1 + 2 = 3.
    xm_writer::XmInstrument empty;
    empty.name = "empty";
    m.instruments = {drum, pad, empty};
    return m;
}

// Lets a unique_ptr own the libxmp context, which is a char pointer, so that a failed ASSERT
// returning early still frees it. The module is released before the context that holds it.
struct ContextDeleter {
    void operator()(char* c) const {
        xmp_release_module(c);
        xmp_free_context(c);
    }
};

TEST(XmWriter, LibxmpLoadsTheLayout) {
    const XmModule m = fixture();
    auto bytes = xm_writer::write_xm(m);
    ASSERT_EQ(base::load_le16(bytes.data() + 60), 276);  // header size as stored
    // The header starts at offset 60 and is 276 bytes long, so the patterns begin at 336 and
    // something must follow there.
    ASSERT_EQ(bytes.size() > 336, true);
    std::unique_ptr<char, ContextDeleter> ctx(xmp_create_context());
    ASSERT_EQ(xmp_load_module_from_memory(ctx.get(), bytes.data(), static_cast<long>(bytes.size())),
              0);
    xmp_module_info info;
    xmp_get_module_info(ctx.get(), &info);
    const xmp_module& mod = *info.mod;
    EXPECT_STREQ(mod.name, "round trip");
    EXPECT_EQ(mod.chn, 3);
    ASSERT_GE(mod.pat, 2);  // libxmp may append a blank pattern of its own
    EXPECT_EQ(mod.ins, 3);
    EXPECT_EQ(mod.smp, 3);
    EXPECT_EQ(mod.len, 3);
    EXPECT_EQ(mod.rst, 1);
    EXPECT_EQ(mod.spd, 5);
    EXPECT_EQ(mod.bpm, 90);
    EXPECT_EQ(mod.xxo[0], 1);
    EXPECT_EQ(mod.xxo[2], 1);

    // Every cell of both patterns comes back as written (libxmp counts notes from C-0 = 13).
    for (int p = 0; p < 2; ++p) {
        // An ASSERT, because the loops below index events by the fixture's row count.
        ASSERT_EQ(mod.xxp[p]->rows, m.patterns[p].rows);
        for (int ch = 0; ch < 3; ++ch)
            for (int r = 0; r < m.patterns[p].rows; ++r) {
                const XmCell& want = m.patterns[p].at(r, ch);
                // libxmp stores a pattern as one track per channel: index[ch] names the track, and
                // the row is looked up inside it. The fixture's at() takes the row first.
                const xmp_event& got = mod.xxt[mod.xxp[p]->index[ch]]->event[r];
                SCOPED_TRACE(testing::Message()
                             << "pattern " << p << " row " << r << " channel " << ch);
                // The shift of 12 applies to real notes alone: 49 comes back as 61, while 0 stays
                // 0 for no note and key-off has a constant of its own.
                const int note = want.note == xm_writer::kXmKeyOff ? XMP_KEY_OFF
                                 : want.note                       ? want.note + 12
                                                                   : 0;
                EXPECT_EQ(got.note, note);
                EXPECT_EQ(got.ins, want.instrument);
                // Volume bytes from 0x10 up hold the volume plus 0x10, and libxmp keeps the volume
                // plus one so that 0 can mean none. So 0x40 comes back as 49 and 0x50 as 65; an
                // empty column comes back as 0.
                EXPECT_EQ(got.vol, want.volume >= 0x10 ? want.volume - 0x0f : 0);
                EXPECT_EQ(got.fxt, want.effect);
                EXPECT_EQ(got.fxp, want.param);
            }
    }

    const xmp_instrument& pad = mod.xxi[1];
    EXPECT_STREQ(pad.name, "pad");
    ASSERT_EQ(pad.nsm, 2);
    EXPECT_EQ(pad.rls, 2 * 512);  // libxmp keeps fadeout and vibrato depth in its own scales
    EXPECT_EQ(pad.aei.npt, 4);
    EXPECT_EQ(pad.aei.flg & (XMP_ENVELOPE_ON | XMP_ENVELOPE_SUS),
              XMP_ENVELOPE_ON | XMP_ENVELOPE_SUS);
    EXPECT_EQ(pad.aei.sus, 2);
    // Envelope data alternates x and y, so entries 2 and 3 are the second point, {10, 64}.
    EXPECT_EQ(pad.aei.data[2], 10);
    EXPECT_EQ(pad.aei.data[3], 64);
    EXPECT_EQ(pad.pei.npt, 2);
    EXPECT_TRUE(pad.pei.flg & XMP_ENVELOPE_LOOP);
    EXPECT_EQ(pad.sub[0].xpo, -5);
    EXPECT_EQ(pad.sub[0].vde, 4 * 4);
    EXPECT_EQ(pad.sub[0].vra, 8);
    // Checks both sides of the split in note_sample; libxmp's key map is shifted by the same 12 as
    // its notes.
    EXPECT_EQ(pad.map[47 + 12].ins, 0);
    EXPECT_EQ(pad.map[48 + 12].ins, 1);
    const xmp_instrument& drum = mod.xxi[0];
    EXPECT_EQ(drum.sub[0].vol, 40);
    EXPECT_EQ(drum.sub[0].xpo, 12);
    EXPECT_EQ(drum.sub[0].fin, -16);
    EXPECT_EQ(drum.sub[0].pan, 64);
    EXPECT_EQ(mod.xxi[2].nsm, 0);

    // Sample data survives the delta coding, in both widths.
    const xmp_sample& hit = mod.xxs[drum.sub[0].sid];
    ASSERT_EQ(hit.len, 300);
    EXPECT_FALSE(hit.flg & XMP_SAMPLE_16BIT);
    // The bytes are unsigned in libxmp, so the cast restores the sign: 128 reads as -128, the
    // first value of the fixture.
    for (int i = 0; i < hit.len; ++i)
        ASSERT_EQ(static_cast<std::int8_t>(hit.data[i]), m.instruments[0].samples[0].data[i]) << i;
    const xmp_sample& tone = mod.xxs[pad.sub[0].sid];
    ASSERT_EQ(tone.len, 1000);
    EXPECT_TRUE(tone.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(tone.flg & XMP_SAMPLE_LOOP);
    EXPECT_FALSE(tone.flg & XMP_SAMPLE_LOOP_BIDIR);
    EXPECT_EQ(tone.lps, 200);
    // The end is exclusive: start 200 plus length 600.
    EXPECT_EQ(tone.lpe, 800);
    const auto* words = reinterpret_cast<const std::int16_t*>(tone.data);
    // Past the loop end libxmp writes guard frames of its own for interpolation.
    for (int i = 0; i < tone.lpe; ++i)
        ASSERT_EQ(words[i], m.instruments[1].samples[0].data[i]) << i;
    EXPECT_TRUE(mod.xxs[pad.sub[1].sid].flg & XMP_SAMPLE_LOOP_BIDIR);
}

// Takes a good module, breaks one rule in it and expects both entry points to refuse it.
TEST(XmWriter, RejectsFieldsOutOfRange) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*spoil)(XmModule&);
    };
    // Several cases sit just past a limit of the fixture: pattern 2 of 0 and 1, instrument 4 of 3,
    // sustain point 4 of 0 to 3. The loop case ends at 200 + 900 = 1100, beyond 1000 frames, and
    // the envelope case puts x = 5 after x = 10.
    const Case cases[] = {
        {"long name", [](XmModule& m) { m.name = "a module name of many letters"; }},
        {"no channels", [](XmModule& m) { m.channels = 0; }},
        {"empty order list", [](XmModule& m) { m.orders.clear(); }},
        {"order names a missing pattern", [](XmModule& m) { m.orders.push_back(2); }},
        {"restart beyond the orders", [](XmModule& m) { m.restart_position = 3; }},
        {"cells not rows x channels", [](XmModule& m) { m.patterns[0].cells.pop_back(); }},
        {"missing instrument", [](XmModule& m) { m.patterns[0].at(1, 1).instrument = 4; }},
        {"loop past the end", [](XmModule& m) { m.instruments[1].samples[0].loop_length = 900; }},
        {"8-bit value too large", [](XmModule& m) { m.instruments[0].samples[0].data[5] = 200; }},
        {"envelope sustain out of range",
         [](XmModule& m) { m.instruments[1].volume_envelope.sustain_point = 4; }},
        {"envelope x not rising",
         [](XmModule& m) { m.instruments[1].volume_envelope.points[2].x = 5; }},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so the fault under test is the only one and cannot carry over
        // to the next.
        XmModule m = fixture();
        c.spoil(m);
        EXPECT_THROW(xm_writer::write_xm(m), std::invalid_argument) << c.what;
        std::string error;
        // The file version reports the same refusal by returning false and filling in error, where
        // write_xm throws.
        EXPECT_FALSE(xm_writer::write_xm_file(m, SUNRISE_BINARY_DIR "/unused.xm", error)) << c.what;
        EXPECT_NE(error.find("XM writer: "), std::string::npos) << c.what;
    }
}

}  // namespace
