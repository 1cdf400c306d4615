// The piece: a one-drop reggae groove in G at 75 BPM, fourteen sections marked for the show.
#include "arrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

#include "gfx/sine_tables.h"
#include "host/machine/clock.h"
#include "host/native/module_player.h"
#include "platform/timing.h"
#include "synth.h"

namespace compose {
namespace {

// Channels.
enum Channel {
    kKick,
    kSnare,
    kHat,
    kPerc,
    kBass,
    // The three skank voices are written as kSkank0 + i, and the organ and pad voices likewise
    // from kOrgan0 and kPad0, so the numbers within such a group must stay consecutive.
    kSkank0,
    kSkank1,
    kSkank2,
    kOrgan0,
    kOrgan1,
    kPad0,
    kPad1,
    kPad2,
    kLead,
    kEcho,
    kHorn,
    kDub,
    kCrash,
    // Comes out as 18, the number of channels before it. It sets the width of a row in Grid and in
    // the patterns, so a new channel belongs above this line.
    kChannels
};

// Instruments, numbered as in the file; their own namespace keeps them apart from the channels
// of the same names.
namespace instrument {
// XM counts instruments from 1, since 0 in a cell means none. The order must match the push_back
// calls in instruments(): a sound inserted in one list but not in the other shifts the numbers
// after it.
enum Number {
    kKick = 1,
    kSnare,
    kRim,
    kClosedHat,
    kOpenHat,
    kShaker,
    kCrash,
    kBass,
    kSkank,
    kOrgan,
    kPad,
    kLead,
    kHorn,
};
}  // namespace instrument

constexpr std::uint8_t kExtended = 0x0e;  // effect E; E Fx marks a sync, E Dx delays a note
// The low four bits carry the sync number: sync 5 is written as 0xf5, and 15 is the highest that
// fits.
constexpr std::uint8_t kSyncParam = 0xf0;
// The low four bits hold the delay in ticks, so the hats' swing of 2 gives 0xd2.
constexpr std::uint8_t kDelayParam = 0xd0;

// MIDI numbering (60 = middle C) in the arrangement; XM counts C-0 as 1, so C-4 = 49 = 60 - 11.
std::uint8_t xm_note(int midi) {
    // There is no range check. MIDI 11 would give 0, which stands for an empty cell; the lowest
    // note the bass can reach here, 31 - 5 = 26, gives 15.
    return static_cast<std::uint8_t>(midi - 11);
}
std::uint8_t volume(int v) {
    // In the XM volume column 0x10 to 0x50 set volumes 0 to 64, while 0 means no command. A volume
    // of 60 becomes 0x4c; values outside 0..64 are clamped so they cannot turn into another column
    // command.
    return static_cast<std::uint8_t>(0x10 + std::clamp(v, 0, 64));
}

struct Chord {
    int root;  // pitch class, C = 0
    bool minor;
};

// The pitch class of a natural note's letter, C = 0.
int pitch_class(char letter) {
    static const std::map<char, int> pcs{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                         {'G', 7}, {'A', 9}, {'B', 11}};
    // A letter outside A to G makes at() throw std::out_of_range, so a misspelt chord or note
    // stops the composition instead of sounding wrong.
    return pcs.at(letter);
}

Chord chord(const std::string& name) {
    // Reads a natural root and an optional "m": "Em" gives root 4 and minor, "G" gives root 7 and
    // major. A sharp after the letter is not read, so chord names must have natural roots.
    return {pitch_class(name[0]), name.size() > 1 && name[1] == 'm'};
}

// The chord's three pitch classes, each placed in the octave [low, low + 12).
std::vector<int> voicing(const Chord& c, int low) {
    std::vector<int> notes;
    for (int iv : {0, c.minor ? 3 : 4, 7}) {
        int pc = (c.root + iv) % 12;
        // pc - low is negative here, and % keeps the sign in C++, hence the added 12 and the
        // second %. For G with low = 67 the pitch classes 7, 11 and 2 land on 67, 71 and 74.
        int n = low + ((pc - low) % 12 + 12) % 12;
        notes.push_back(n);
    }
    // Callers pick voices by height: v[1] is the middle one and v[2] the top one. C from 67 is
    // built as 72, 76, 67 and becomes 67, 72, 76, an inversion close to the G chord before it.
    std::sort(notes.begin(), notes.end());
    return notes;
}

int bass_root(const Chord& c) {
    // Counts semitones up from G, with the same wrap for negative remainders. C gives (0 - 7)
    // wrapped to 5, so 36; D gives 38 and E gives 40.
    return 31 + ((c.root - 7) % 12 + 12) % 12;
}  // G1..F#2

// Melody bars: sixteen tokens per bar, a note name ("F#4"), "." to hold or rest, "^" to release.
using Melody = std::vector<std::string>;

const std::map<std::string, Melody>& melodies() {
    // The keys are the names that Section::melody refers to; compose_song looks them up with at(),
    // so an unknown name throws. The map is static, which keeps the pointers taken into it valid.
    static const std::map<std::string, Melody> m{
        {"verse1",
         {". . . . B4 . D5 . . . E5 . D5 . B4 .", "C5 . . . . . . . E5 . G5 . E5 . C5 .",
          "D5 . . . . . B4 . A4 . G4 . . . . .", ". . . . F#4 . A4 . D5 . . . C5 . A4 ^"}},
        {"verse2",
         {". . G5 . F#5 . D5 . . . B4 . D5 . . .", "E5 . . . . . G5 . E5 . C5 . . . . .",
          "D5 . B4 . . . G4 . A4 . B4 . D5 . . .", "A4 . . . . . . . ^ . . . . . . ."}},
        {"chorus",
         {"E5 . . . G5 . . . E5 . D5 . C5 . . .", "D5 . . . F#5 . . . A5 . . . F#5 . . .",
          "G5 . . . . . . . D5 . . . B4 . . .", "E5 . . . . . D5 . E5 . G5 . E5 . . .",
          "C5 . . . E5 . G5 . . . E5 . C5 . . .", "D5 . . . . . . . . . . . ^ . . ."}},
        {"dub",
         {". . . . . . . . B4 . . . ^ . . .", ". . . . . . . . G4 . . . E4 . ^ .",
          ". . . . E5 . . . ^ . . . . . . .", ". . . . . . . . D5 . C5 . A4 . ^ .",
          ". . . . . . . . . . . . . . . .", ". . . . . . . . . . . . . . . ."}},
        {"bridge",
         {". . . . C5 . B4 . A4 . . . E5 . . .", "D5 . . . . . C5 . A4 . F#4 . . . . .",
          "G4 . . . B4 . D5 . G5 . . . F#5 . E5 .", "D5 . . . . . B4 . . . . . G4 . . .",
          "A4 . . . C5 . E5 . A5 . . . G5 . E5 .", "F#5 . . . . . . . ^ . . . . . . ."}},
        {"rockers",
         {"B4 . D5 . G5 . D5 . B4 . D5 . E5 . D5 .", "C5 . E5 . G5 . E5 . C5 . . . E5 . G5 .",
          "B5 . . . A5 . G5 . . . D5 . B4 . D5 .", "A4 . . . D5 . F#5 . A5 . . . F#5 . D5 .",
          "E5 . . . G5 . . . B5 . . . G5 . E5 .", "F#5 . . . D5 . . . A4 . . . ^ . . ."}},
    };
    return m;
}

// Takes a letter, an optional '#' and a one-digit octave; flats have no spelling here. "F#4" gives
// pitch class 5 + 1 = 6 and then 12 * 5 + 6 = 66.
int parse_note(const std::string& t) {
    int pc = pitch_class(t[0]);
    std::size_t i = 1;
    if (t[i] == '#') {
        ++pc;
        ++i;
    }
    // The octave is raised by one because MIDI puts C4 at 60 = 12 * 5.
    return 12 * (t[i] - '0' + 1) + pc;
}

enum class Drums { kNone, kBuild, kOneDrop, kSteppers, kRockers, kDub, kSparse };
enum class Bass { kNone, kSparse, kOneDrop, kRoll, kSteppers };

// sections() fills this with designated initialisers, which must follow the order of the fields,
// so moving a field means reordering the entries as well. The defaults describe a silent section
// apart from the opening crash and kick.
struct Section {
    const char* name;
    std::vector<std::string> chords;  // one per bar
    // Must fit in four bits, as it is merged into the effect parameter. plan_scenes finds its
    // times by these numbers, so they have to rise from 1 in playing order.
    int sync = 0;                     // the sync number on its first beat, 0 for none
    Drums drums = Drums::kNone;
    Bass bass = Bass::kNone;
    bool skank = false;
    bool organ = false;
    bool pad = false;
    const char* melody = nullptr;
    // Also sets the level of the lead's echo, which is two fifths of it: 56 gives 22.
    int lead_volume = 56;
    // The harmony, the stabs and the octave doubling share the one channel kHorn, so a section
    // should set at most one of the three; otherwise they overwrite each other's notes.
    bool horn_harmony = false;  // the horn a third below the lead
    bool horn_stabs = false;
    // The snare echoes come from the one-drop and dub drum styles, and the skank echoes need skank
    // to be set; with neither, the flag adds nothing.
    bool dub_echo = false;     // echoes of the skank and snare
    bool crash = true;         // crash and kick on the first beat
    bool horn_octave = false;  // the horn doubles the lead an octave below
};

// The piece, bar by bar. Sync numbers sit on section starts; the last section is the loop.
std::vector<Section> sections() {
    // The chord lists add up to 69 bars, and the last section starts at bar 61. check_sync_plan
    // wants exactly 14 syncs, with none in that last section, so adding or removing a marked
    // section also means changing the scene plan.
    return {
        {.name = "intro", .chords = {"G", "C"}, .pad = true, .dub_echo = true, .crash = false},
        {.name = "drop-in",
         .chords = {"G", "D"},
         .sync = 1,
         .drums = Drums::kBuild,
         .bass = Bass::kSparse,
         .pad = true},
        {.name = "groove",
         .chords = {"G", "C"},
         .sync = 2,
         .drums = Drums::kOneDrop,
         .bass = Bass::kOneDrop,
         .skank = true},
        {.name = "groove and organ",
         .chords = {"G", "D"},
         .sync = 3,
         .drums = Drums::kOneDrop,
         .bass = Bass::kOneDrop,
         .skank = true,
         .organ = true},
        {.name = "verse",
         .chords = {"G", "C", "G", "D"},
         .sync = 4,
         .drums = Drums::kOneDrop,
         .bass = Bass::kOneDrop,
         .skank = true,
         .organ = true,
         .melody = "verse1"},
        {.name = "dub break",
         .chords = {"Em", "D"},
         .sync = 5,
         .drums = Drums::kDub,
         .bass = Bass::kSparse,
         .skank = true,
         .pad = true,
         .dub_echo = true},
        {.name = "second verse",
         .chords = {"G", "C", "G", "D"},
         .sync = 6,
         .drums = Drums::kOneDrop,
         .bass = Bass::kRoll,
         .skank = true,
         .organ = true,
         .melody = "verse2"},
        {.name = "chorus",
         .chords = {"C", "D", "G", "Em", "C", "D"},
         .sync = 7,
         .drums = Drums::kSteppers,
         .bass = Bass::kSteppers,
         .skank = true,
         .organ = true,
         .pad = true,
         .melody = "chorus",
         .horn_stabs = true},
        {.name = "dub",
         .chords = {"Em", "C", "Em", "D", "Em", "D"},
         .sync = 8,
         .drums = Drums::kDub,
         .bass = Bass::kSparse,
         .skank = true,
         .pad = true,
         .melody = "dub",
         .lead_volume = 50,
         .dub_echo = true},
        {.name = "bridge",
         .chords = {"Am", "D", "G", "Em", "Am", "D"},
         .sync = 9,
         .drums = Drums::kOneDrop,
         .bass = Bass::kRoll,
         .skank = true,
         .organ = true,
         .melody = "bridge",
         .lead_volume = 52,
         .horn_octave = true},
        {.name = "second chorus",
         .chords = {"C", "D", "G", "Em", "C", "D"},
         .sync = 10,
         .drums = Drums::kSteppers,
         .bass = Bass::kSteppers,
         .skank = true,
         .organ = true,
         .pad = true,
         .melody = "chorus",
         .horn_stabs = true},
        {.name = "breakdown",
         .chords = {"Em", "C", "G", "D", "Em", "D"},
         .sync = 11,
         .drums = Drums::kSparse,
         .bass = Bass::kSparse,
         .organ = true,
         .pad = true,
         .dub_echo = true},
        {.name = "rockers",
         .chords = {"G", "C", "G", "D", "Em", "D"},
         .sync = 12,
         .drums = Drums::kRockers,
         .bass = Bass::kSteppers,
         .skank = true,
         .organ = true,
         .melody = "rockers"},
        {.name = "last chorus",
         .chords = {"C", "D", "G", "Em", "C", "D"},
         .sync = 13,
         .drums = Drums::kSteppers,
         .bass = Bass::kSteppers,
         .skank = true,
         .organ = true,
         .pad = true,
         .melody = "chorus",
         .lead_volume = 60,
         .horn_harmony = true},
        {.name = "arrival",
         .chords = {"G"},
         .sync = 14,
         .drums = Drums::kOneDrop,
         .bass = Bass::kOneDrop,
         .pad = true,
         .horn_stabs = true},
        {.name = "outro",
         .chords = {"G", "C", "G", "D", "G", "C", "D", "D"},
         .drums = Drums::kOneDrop,
         .bass = Bass::kOneDrop,
         .skank = true,
         .organ = true,
         .pad = true,
         .melody = "verse1",
         .lead_volume = 44,
         .dub_echo = true,
         .crash = false},
    };
}

// The whole piece as one table of cells, row after row. Parts write by absolute row, so an echo or
// a release may run over a bar line into the next bar; bar() cuts the table into patterns once the
// writing is done.
class Grid {
  public:
    explicit Grid(int bars)
        : rows_(bars * kRowsPerBar), cells_(static_cast<std::size_t>(rows_) * kChannels) {}
    int rows() const { return rows_; }
    xm_writer::XmCell& at(int row, int ch) {
        // Does not check its arguments; note() and off() test the row before they come here, and
        // other callers must pass a row inside the piece.
        return cells_[static_cast<std::size_t>(row) * kChannels + ch];
    }
    void note(int row, int ch, int midi, int ins, int vol, std::uint8_t fx = 0,
              std::uint8_t param = 0) {
        // Echoes near the end of the piece fall past the last row and are dropped here, so the
        // parts need no special case for the final bar.
        if (row < 0 || row >= rows_) return;
        auto& c = at(row, ch);
        c.note = xm_note(midi);
        c.instrument = static_cast<std::uint8_t>(ins);
        c.volume = volume(vol);
        // A later note replaces the note, instrument and volume in the cell, but without an effect
        // of its own it leaves the one already there.
        if (fx) {
            c.effect = fx;
            c.param = param;
        }
    }
    void off(int row, int ch) {
        if (row < 0 || row >= rows_) return;
        auto& c = at(row, ch);
        // A release yields to a note in the same cell. As note() in turn overwrites a release, the
        // note wins whichever of the two is written first.
        if (c.note == 0) c.note = xm_writer::kXmKeyOff;
    }
    xm_writer::XmPattern bar(int b) const {
        xm_writer::XmPattern p(kRowsPerBar, kChannels);
        for (int r = 0; r < kRowsPerBar; ++r)
            for (int ch = 0; ch < kChannels; ++ch)
                p.at(r, ch) =
                    cells_[static_cast<std::size_t>(b * kRowsPerBar + r) * kChannels + ch];
        return p;
    }

  private:
    // Must stay declared before cells_: members are initialised in this order, and the size of
    // cells_ is computed from rows_.
    int rows_;
    std::vector<xm_writer::XmCell> cells_;
};

// Writes one bar of drums from its first row r0. The styles count in sixteenths, four rows to a
// beat, so they rely on a bar of 16 rows. Pitch 60 plays the samples at the speed they were
// rendered.
void drums(Grid& g, int r0, Drums style, bool last_bar, bool dub_echo) {
    const int swing = 2;  // off-beat 8ths of the hats are delayed 2 of the row's 6 ticks
    switch (style) {
        case Drums::kNone:
            break;
        case Drums::kBuild:
            g.note(r0 + 8, kSnare, 60, instrument::kRim, 44);
            for (int r = 0; r < 16; r += 4)
                g.note(r0 + r + 2, kHat, 60, instrument::kClosedHat, 26, kExtended,
                       kDelayParam | swing);
            g.note(r0 + 4, kPerc, 60, instrument::kShaker, 22);
            g.note(r0 + 12, kPerc, 60, instrument::kShaker, 22);
            break;
        case Drums::kOneDrop:
        case Drums::kDub:
            // The kick falls on row 8, the third beat, and the first beat stays empty unless
            // compose_song adds the section's opening kick.
            g.note(r0 + 8, kKick, 60, instrument::kKick, 60);
            g.note(r0 + 8, kSnare, 60, style == Drums::kDub ? instrument::kSnare : instrument::kRim,
                   style == Drums::kDub ? 46 : 50);
            for (int r = 0; r < 16; r += 2) {
                // True on rows 2, 6, 10 and 14. These hats are louder and delayed; the ones on the
                // beat are softer and on time, and the dub style leaves those out.
                const bool off = r % 4 == 2;
                if (style == Drums::kDub && !off) continue;
                g.note(r0 + r, kHat, 60, instrument::kClosedHat, off ? 34 : 24, off ? kExtended : 0,
                       off ? kDelayParam | swing : 0);
            }
            g.note(r0 + 4, kPerc, 60, instrument::kShaker, 20);
            g.note(r0 + 12, kPerc, 60, instrument::kShaker, 20);
            if (dub_echo) {  // the snare repeats a dotted 8th and a dotted quarter later, fading
                g.note(r0 + 11, kDub, 60, instrument::kSnare, 24);
                g.note(r0 + 14, kDub, 60, instrument::kSnare, 12);
            }
            break;
        case Drums::kSteppers:
            for (int r = 0; r < 16; r += 4)
                g.note(r0 + r, kKick, 60, instrument::kKick, r == 8 ? 62 : 54);
            g.note(r0 + 8, kSnare, 60, instrument::kSnare, 50);
            g.note(r0 + 4, kSnare, 60, instrument::kRim, 30);
            g.note(r0 + 12, kSnare, 60, instrument::kRim, 30);
            for (int r = 0; r < 16; r += 2)
                g.note(r0 + r, kHat, 60, instrument::kClosedHat, r % 4 == 2 ? 36 : 22,
                       r % 4 == 2 ? kExtended : 0, r % 4 == 2 ? kDelayParam | swing : 0);
            g.note(r0 + 14, kPerc, 60, instrument::kOpenHat, 24);
            break;
        case Drums::kRockers:
            g.note(r0 + 0, kKick, 60, instrument::kKick, 58);
            g.note(r0 + 8, kKick, 60, instrument::kKick, 60);
            g.note(r0 + 8, kSnare, 60, instrument::kSnare, 50);
            // Three levels: 16 on the odd rows, 32 on the off-beat eighths (2, 6, 10, 14) and 24
            // on the beats. At sixteenth speed the hats are not swung.
            for (int r = 0; r < 16; ++r)
                g.note(r0 + r, kHat, 60, instrument::kClosedHat, r % 2 ? 16 : (r % 4 ? 32 : 24));
            g.note(r0 + 6, kPerc, 60, instrument::kOpenHat, 20);
            g.note(r0 + 14, kPerc, 60, instrument::kOpenHat, 20);
            break;
        case Drums::kSparse:
            g.note(r0 + 8, kSnare, 60, instrument::kRim, 40);
            g.note(r0 + 8, kKick, 60, instrument::kKick, 44);
            for (int r = 0; r < 16; r += 2)
                g.note(r0 + r, kPerc, 60, instrument::kShaker, r % 4 ? 24 : 14);
            break;
    }
    if (last_bar && style != Drums::kNone && style != Drums::kSparse) {
        // A short roll into the next section.
        for (int r = 12, v = 30; r < 16; ++r, v += 8)
            g.note(r0 + r, kSnare, 60, instrument::kSnare, v);
    }
}

// Writes one bar of bass from a table of hits for the style, all relative to the chord's root. The
// next bar's chord is needed for the note that leads into it.
void bass_line(Grid& g, int r0, Bass style, const Chord& c, const Chord& next) {
    const int root = bass_root(c);
    const int third = c.minor ? 3 : 4;
    struct Hit {
        // row counts from the start of the bar, step is in semitones from the root, and len is the
        // number of rows until the release.
        int row, step, len;
    };
    std::vector<Hit> hits;
    switch (style) {
        case Bass::kNone:
            return;
        case Bass::kSparse:
            hits = {{2, 0, 5}, {8, -5, 3}, {12, 0, 3}};
            break;
        case Bass::kOneDrop:
            // Row 0 stays free, as the kick's first beat does. The last note starts on row 14 and
            // lasts two rows, so its release falls on row 0 of the next bar.
            hits = {{2, 0, 2}, {4, 0, 3}, {8, 7, 2}, {10, 12, 2}, {12, 7, 2}, {14, third, 2}};
            break;
        case Bass::kRoll:  // a rolling variant: a long first note, a pick-up and a climb
            hits = {{2, 0, 3}, {6, -5, 1}, {7, -5, 1}, {8, 0, 2}, {11, third, 1}, {12, 7, 3}};
            break;
        case Bass::kSteppers:
            hits = {{0, 0, 2}, {2, 0, 1},  {4, 12, 2},  {6, 0, 1},
                    {8, 7, 2}, {10, 0, 1}, {12, 12, 2}, {14, 7, 1}};
            break;
    }
    // The last note leads by step into the next bar's root when the chord changes.
    if (next.root != c.root && (style == Bass::kOneDrop || style == Bass::kRoll)) {
        const int target = bass_root(next);
        // Stops one semitone short of the target, on the side the line comes from. From G (31) to
        // C (36) the step is 4, so B (35) leads up to C; from D (38) to G (31) it is -6, so 32
        // leads down to G.
        hits.back().step = target > root ? target - root - 1 : target - root + 1;
        // With roots a semitone apart the leading note would be the root itself; the chord's third
        // takes its place.
        if (hits.back().step == 0) hits.back().step = third;
    }
    for (const auto& h : hits) {
        g.note(r0 + h.row, kBass, root + h.step, instrument::kBass, 60);
        // Where the next hit starts on this very row, as with the steppers' rows 0 and 2, its note
        // then overwrites the release and the line runs on without a gap.
        g.off(r0 + h.row + h.len, kBass);
    }
}

// Points are pairs of tick and level (0 to 64). sustain is the index of the point held until the
// key is released; with -1 the envelope runs through to its end by itself.
xm_writer::XmEnvelope envelope(std::vector<xm_writer::XmEnvelopePoint> points, int sustain = -1) {
    xm_writer::XmEnvelope e;
    e.points = std::move(points);
    e.enabled = true;
    if (sustain >= 0) {
        e.sustain = true;
        e.sustain_point = static_cast<std::uint8_t>(sustain);
    }
    return e;
}

xm_writer::XmInstrument one_shot(const char* name, std::vector<std::int16_t> frames, int vol,
                                 int pan) {
    xm_writer::XmInstrument ins;
    ins.name = name;
    xm_writer::XmSample s;
    s.name = name;
    s.data = std::move(frames);
    s.volume = static_cast<std::uint8_t>(vol);
    s.panning = static_cast<std::uint8_t>(pan);
    // The drum parts write MIDI 60, which is this pitch; another note would shift both the pitch
    // and the length of the sample.
    tune_sample(s, 261.6255653005986);  // played at C-4, the drums sound as rendered
    ins.samples = {s};
    return ins;
}

xm_writer::XmInstrument tonal(const char* name, const Tone& t, int vol, int pan,
                              xm_writer::XmEnvelope env, int fadeout) {
    xm_writer::XmInstrument ins;
    ins.name = name;
    xm_writer::XmSample s;
    s.name = name;
    s.data = t.frames;
    s.loop = xm_writer::XmLoop::kForward;
    s.loop_start = t.loop_start;
    s.loop_length = t.loop_length;
    s.volume = static_cast<std::uint8_t>(vol);
    s.panning = static_cast<std::uint8_t>(pan);
    // The tone's own pitch is the reference from which the player transposes, so the written notes
    // sound in tune whatever pitch the tone was rendered at.
    tune_sample(s, t.pitch);
    ins.samples = {s};
    ins.volume_envelope = std::move(env);
    // In XM the fadeout starts at the key release, alongside the part of the envelope after the
    // sustain point.
    ins.fadeout = static_cast<std::uint16_t>(fadeout);
    return ins;
}

std::vector<xm_writer::XmInstrument> instruments() {
    // The position in this list, counted from 1, is the instrument number used in the cells, so
    // the order has to follow instrument::Number.
    std::vector<xm_writer::XmInstrument> v;
    v.push_back(one_shot("kick", kick(), 64, 128));
    v.push_back(one_shot("snare", snare(), 50, 120));
    v.push_back(one_shot("rim", rim(), 42, 110));
    v.push_back(one_shot("closed hat", closed_hat(), 48, 168));
    v.push_back(one_shot("open hat", open_hat(), 36, 168));
    v.push_back(one_shot("shaker", shaker(), 40, 90));
    v.push_back(one_shot("crash", crash(), 36, 150));
    v.push_back(
        tonal("bass", bass(), 64, 128, envelope({{0, 64}, {4, 56}, {40, 40}, {46, 0}}, 2), 1024));
    // Has no sustain point and reaches 0 after 16 ticks. The skank echoes on kDub depend on this,
    // as they get no key release.
    v.push_back(
        tonal("skank", skank(), 40, 84, envelope({{0, 64}, {3, 44}, {9, 22}, {16, 0}}), 2048));
    v.push_back(tonal("organ", organ(), 34, 176, envelope({{0, 64}, {2, 56}, {5, 0}}, 1), 2048));
    v.push_back(
        tonal("pad", pad(), 40, 128, envelope({{0, 0}, {30, 50}, {60, 44}, {90, 0}}, 2), 512));
    auto lead_ins =
        tonal("lead", lead(), 48, 120, envelope({{0, 0}, {2, 64}, {12, 52}, {18, 0}}, 2), 1024);
    lead_ins.vibrato_type = 0;
    // The vibrato builds up over the first 40 ticks of a note, so short notes stay almost straight
    // and long ones begin to waver.
    lead_ins.vibrato_sweep = 40;
    lead_ins.vibrato_depth = 4;
    lead_ins.vibrato_rate = 12;
    v.push_back(lead_ins);
    v.push_back(
        tonal("horn", horn(), 40, 150, envelope({{0, 0}, {1, 64}, {8, 48}, {14, 0}}, 2), 1024));
    return v;
}

}  // namespace

Song compose_song() {
    // Works in three steps: the chords of all sections are laid out in one list, the parts are
    // written into the grid bar by bar, and the grid is then cut into patterns. Only after that
    // are the sync and loop times filled in.
    const std::vector<Section> secs = sections();
    int total_bars = 0;
    for (const auto& s : secs) total_bars += static_cast<int>(s.chords.size());
    Grid g(total_bars);

    Song song;
    int bar = 0;
    std::vector<Chord> chords;
    for (const auto& s : secs)
        for (const auto& c : s.chords) chords.push_back(chord(c));
    int loop_bar = 0;
    for (std::size_t si = 0; si < secs.size(); ++si) {
        const Section& s = secs[si];
        const int bars = static_cast<int>(s.chords.size());
        // Set when the last section begins, which is before its final bar needs it to look up the
        // chord after the loop.
        if (si + 1 == secs.size()) loop_bar = bar;
        const Melody* melody = s.melody ? &melodies().at(s.melody) : nullptr;
        for (int b = 0; b < bars; ++b, ++bar) {
            const int r0 = bar * kRowsPerBar;
            const Chord c = chords[bar];
            // The bar after the last one is the loop's first: bar 68 takes its next chord from bar
            // 61, so the bass leads from D back to G across the jump.
            const Chord next = chords[(bar + 1) < total_bars ? bar + 1 : loop_bar];
            // False in the last section, so the piece loops without a drum roll.
            const bool last_bar = b == bars - 1 && si + 1 < secs.size();
            drums(g, r0, s.drums, last_bar, s.dub_echo);
            if (b == 0 && s.crash) {
                g.note(r0, kCrash, 60, instrument::kCrash, 34);
                // Comes after drums() on purpose: it replaces the style's own kick on this beat,
                // such as the steppers' at volume 54.
                g.note(r0, kKick, 60, instrument::kKick, 60);
            }
            bass_line(g, r0, s.bass, c, next);
            if (s.skank) {
                const auto v = voicing(c, 67);
                for (int r : {4, 12})
                    for (int i = 0; i < 3; ++i) {
                        g.note(r0 + r, kSkank0 + i, v[i], instrument::kSkank, 40);
                        g.off(r0 + r + 2, kSkank0 + i);
                    }
                if (s.dub_echo)  // each off-beat chord echoes back twice, a dotted 8th apart
                    for (int r : {4, 12}) {
                        // The echoes land on rows 7, 10, 15 and 18, the last being row 2 of the
                        // next bar. They share kDub with the snare echoes on rows 11 and 14
                        // without meeting them.
                        g.note(r0 + r + 3, kDub, v[1], instrument::kSkank, 22);
                        g.note(r0 + r + 6, kDub, v[1], instrument::kSkank, 11);
                    }
            }
            if (s.organ) {
                const auto v = voicing(c, 55);
                for (int r : {6, 14})
                    for (int i = 0; i < 2; ++i) {
                        g.note(r0 + r, kOrgan0 + i, v[i], instrument::kOrgan, 34);
                        // A second, softer stroke one row later, so the two lowest chord notes
                        // sound on rows 6 and 7 and again on 14 and 15.
                        g.note(r0 + r + 1, kOrgan0 + i, v[i], instrument::kOrgan, 20);
                        g.off(r0 + r + 2, kOrgan0 + i);
                    }
            }
            if (s.pad) {
                const auto v = voicing(c, 52);
                // A chord that stays the same within a section is held, not struck again: the two
                // D bars at the end of the outro share one pad note. Testing b == 0 first also
                // keeps bar 0 from reading chords[-1].
                const bool start =
                    b == 0 || chords[bar - 1].root != c.root || chords[bar - 1].minor != c.minor;
                if (start)
                    for (int i = 0; i < 3; ++i) g.note(r0, kPad0 + i, v[i], instrument::kPad, 34);
                const bool ends = b == bars - 1 || next.root != c.root || next.minor != c.minor;
                if (ends)
                    for (int i = 0; i < 3; ++i) g.off(r0 + 15, kPad0 + i);
            }
            if (s.horn_stabs) {
                const auto v = voicing(c, 60);
                g.note(r0 + 10, kHorn, v[2], instrument::kHorn, 36);
                g.off(r0 + 11, kHorn);
                g.note(r0 + 14, kHorn, v[2], instrument::kHorn, 30);
                g.off(r0 + 15, kHorn);
            }
            // A melody may be shorter than its section. The outro has eight bars but "verse1"
            // four, so the lead rests in the second half.
            if (melody && b < static_cast<int>(melody->size())) {
                std::istringstream in((*melody)[b]);
                std::string tok;
                for (int r = 0; r < kRowsPerBar && in >> tok; ++r) {
                    // The cell is left untouched, so a note sounding on the channel goes on.
                    if (tok == ".") continue;
                    if (tok == "^") {
                        g.off(r0 + r, kLead);
                        // The echo trails the lead by three rows, so its release does too;
                        // releasing both together would cut the echo short.
                        g.off(r0 + r + 3, kEcho);
                        if (s.horn_harmony || s.horn_octave) g.off(r0 + r, kHorn);
                        continue;
                    }
                    const int n = parse_note(tok);
                    g.note(r0 + r, kLead, n, instrument::kLead, s.lead_volume);
                    // May fall into the next bar: a lead note on row 14 echoes on that bar's row
                    // 1.
                    g.note(r0 + r + 3, kEcho, n, instrument::kLead, s.lead_volume * 2 / 5);
                    if (s.horn_octave) g.note(r0 + r, kHorn, n - 12, instrument::kHorn, 30);
                    if (s.horn_harmony) {
                        // A diatonic third below in G major.
                        static const int scale[] = {0, 2, 4, 5, 7, 9, 11};
                        // Semitones above G, to match the scale table. The search below has no
                        // other stop than a match, so a melody with horn harmony must keep to the
                        // notes of G major.
                        const int pc = ((n % 12) - 7 + 12) % 12;
                        int idx = 0;
                        while (scale[idx] != pc) ++idx;
                        // Five degrees up in a seven-note scale is the same degree as two down.
                        // For B (pc 4, index 2) it is index 0, G.
                        const int below = scale[(idx + 5) % 7];
                        // The distance is wrapped so that it is positive across the octave: G5
                        // (79) has pc 0 and below 9, which gives 3 semitones and E5 (76).
                        int h = n - ((pc - below + 12) % 12);
                        g.note(r0 + r, kHorn, h, instrument::kHorn, 34);
                    }
                }
            }
            if (b == 0 && s.sync) {
                // Goes in after the bar's notes and changes just the effect, so a kick on the
                // first beat still sounds. The sync takes the cell's single effect slot.
                auto& cell = g.at(r0, kKick);
                cell.effect = kExtended;
                cell.param = static_cast<std::uint8_t>(kSyncParam | s.sync);
            }
        }
        // bar has already moved past this section, so bar - bars is its first one. With one order
        // per bar that is also the order number; the seconds are filled in at the end.
        if (s.sync) song.syncs.push_back({s.sync, bar - bars, 0, 0.0});
    }

    xm_writer::XmModule& m = song.module;
    m.name = "tortilla";
    m.tracker_name = "compose_music";
    m.channels = kChannels;
    m.speed = kSpeed;
    m.bpm = kBpm;
    m.linear_frequencies = true;
    m.instruments = instruments();
    // One pattern per bar; bars that come out identical share a pattern.
    for (int b = 0; b < total_bars; ++b) {
        // The comparison covers effects too, so a bar with a sync is not merged with the same
        // music without one, which would repeat the sync or lose it.
        xm_writer::XmPattern p = g.bar(b);
        std::size_t index = 0;
        while (index < m.patterns.size() && !(m.patterns[index] == p)) ++index;
        if (index == m.patterns.size()) m.patterns.push_back(std::move(p));
        // Orders are bytes, so pattern numbers must stay below 256. With 69 bars they do, even if
        // no two bars were alike.
        m.orders.push_back(static_cast<std::uint8_t>(index));
    }
    m.restart_position = static_cast<std::uint16_t>(loop_bar);
    // At 6 ticks a row and BPM 75 a row lasts 0.2 s and a bar of 16 rows 3.2 s, so sync 1, at
    // order 2, falls at 6.4 s.
    const double bar_seconds = kRowsPerBar * xm_writer::xm_row_seconds(kSpeed, kBpm);
    for (auto& sp : song.syncs) sp.seconds = sp.order * bar_seconds;
    song.song_seconds = total_bars * bar_seconds;
    song.loop_seconds = loop_bar * bar_seconds;
    return song;
}

int show_tick(double seconds) {
    // The row's first sample, the first timer count at or after it, the first 70 Hz tick
    // (every 17045 counts of 1193182 Hz) at or after that: the tick that sees the sync.
    const auto frame = static_cast<std::uint64_t>(std::llround(seconds * platform::kMixRate));
    // Adding the divisor less one rounds the division up, here and for the tick. The 64-bit frame
    // keeps the product from overflowing. For 6.4 s the count is about 7636365, just past 448
    // periods, so the result is tick 449.
    const std::uint64_t count =
        (frame * platform::kPitHz + platform::kMixRate - 1) / platform::kMixRate;
    return static_cast<int>((count + platform::kTickPeriod - 1) / platform::kTickPeriod);
}

double tick_seconds(int ticks) {
    return ticks * double(platform::kTickPeriod) / platform::kPitHz;
}

// Turns the sync times into the start and end tick of the show's twenty scenes. Each scene starts
// where the one before ends, either at a sync or after a fixed number of ticks. With fewer than 14
// times the plan is empty.
std::vector<ScenePlan> plan_scenes(const std::vector<double>& sync_seconds) {
    if (sync_seconds.size() < 14) return {};
    // One slot more than there are syncs, so that tau[n] is the tick of sync n.
    std::vector<int> tau(15);
    for (int i = 1; i <= 14; ++i) tau[i] = show_tick(sync_seconds[i - 1]);
    // The sun grows from the second sync until its zoom, (S8[t] >> 2) + 384 - 2 (t - start), is 32
    // or less; the show is assumed to draw a frame every tick.
    gfx::init_trig_tables();
    // An absolute tick, because the sine's phase follows the show's clock and the length of the
    // growth therefore depends on when sync 2 comes. Without the sine term it would take 176
    // ticks, about 2.5 s.
    int grown = tau[2];
    while ((gfx::sine_table_8[grown & 255] >> 2) + 384 - 2 * (grown - tau[2]) > 32) ++grown;
    std::vector<ScenePlan> p;
    // An end of -1 means the scene has no set end, and a sync of 0 that its length is fixed and
    // not ended by the music.
    auto add = [&](int scene, int start, int end, int sync) {
        p.push_back({scene, start, end, sync});
    };
    add(1, 0, grown, 2);
    add(2, grown, grown + 32, 0);
    add(3, grown + 32, grown + 32 + 513, 0);
    // 545 is the 32 ticks of scene 2 plus the 513 of scene 3.
    add(4, grown + 545, tau[5], 5);
    add(5, tau[5], tau[5] + 193, 0);
    // Runs on past sync 6, which ends no scene; the same goes for syncs 1, 3 and 4.
    add(6, tau[5] + 193, tau[7], 7);
    add(7, tau[7], tau[7] + 193, 0);
    add(8, tau[7] + 193, tau[8], 8);
    add(9, tau[8], tau[8] + 193, 0);
    add(10, tau[8] + 193, tau[9], 9);
    add(11, tau[9], tau[9] + 112, 0);
    add(12, tau[9] + 112, tau[10], 10);
    add(13, tau[10], tau[10] + 112, 0);
    add(14, tau[10] + 112, tau[11], 11);
    add(15, tau[11], tau[11] + 193, 0);
    add(16, tau[11] + 193, tau[12], 12);
    add(17, tau[12], tau[13], 13);
    add(18, tau[13], tau[13] + 129, 0);
    add(19, tau[13] + 129, tau[14], 14);
    add(20, tau[14], -1, 0);
    return p;
}

bool check_sync_plan(const Song& song, std::string& error) {
    // Must come first: with 14 times plan_scenes returns the full list, and the checks below index
    // into it. error is written only when a check fails.
    if (song.syncs.size() != 14) {
        error = "the module must carry 14 sync commands, not " + std::to_string(song.syncs.size());
        return false;
    }
    std::vector<double> secs;
    for (const auto& s : song.syncs) secs.push_back(s.seconds);
    for (std::size_t i = 1; i < secs.size(); ++i)
        if (secs[i] <= secs[i - 1]) {
            error = "sync commands out of order";
            return false;
        }
    // A sync at or after the restart position would be sent again on each pass of the loop.
    for (const auto& s : song.syncs)
        if (s.order >= song.module.restart_position) {
            error = "sync " + std::to_string(s.number) + " lies in the looping section";
            return false;
        }
    const auto scenes = plan_scenes(secs);
    auto tick = show_tick;
    // Sync 3 or 4 while the sun still grows would set the count past 1 again and restart it.
    if (tick(secs[3]) <= scenes[0].end_tick || tick(secs[2]) <= scenes[0].end_tick) {
        error = "a sync command falls inside the sun's growth";
        return false;
    }
    // Sync 6 during the dissolve of scene 5 would move its start mark.
    if (tick(secs[5]) < scenes[4].end_tick) {
        error = "sync 6 falls inside the dissolve of scene 5";
        return false;
    }
    for (const auto& sc : scenes) {
        // Skips the scenes of fixed length and also the last one, whose end of -1 would give a
        // negative duration.
        if (!sc.ended_by_sync) continue;
        const double seconds = tick_seconds(sc.end_tick - sc.start_tick);
        // Scene 17 lasts from sync 12 to sync 13, six bars or about 19.2 s, so a seventh bar in
        // that section would already fail here.
        if (seconds < 5.0 || seconds > 20.0) {
            char line[120];
            std::snprintf(line, sizeof line, "scene %d would be on screen %.2f s (wanted 5..20)",
                          sc.scene, seconds);
            error = line;
            return false;
        }
    }
    return true;
}

std::string sync_plan_text(const Song& song) {
    std::vector<double> secs;
    for (const auto& s : song.syncs) secs.push_back(s.seconds);
    // Empty when the song has fewer than 14 syncs; the scene table is then just its heading, and
    // the report can still be printed for a song that fails the check.
    const auto scenes = plan_scenes(secs);
    std::string out;
    char line[200];
    std::snprintf(line, sizeof line,
                  "tortilla.xm: %d channels, %d patterns, %zu orders, speed %d, BPM %d\n",
                  song.module.channels, static_cast<int>(song.module.patterns.size()),
                  song.module.orders.size(), song.module.speed, song.module.bpm);
    out += line;
    std::snprintf(line, sizeof line, "song %.2f s, loop from order %d (%.2f s)\n",
                  song.song_seconds, song.module.restart_position, song.loop_seconds);
    out += line;
    out += "sync  order  row   seconds   tick  ends\n";
    for (const auto& s : song.syncs) {
        std::string ends;
        for (const auto& sc : scenes)
            if (sc.ended_by_sync == s.number) ends = "scene " + std::to_string(sc.scene);
        // These lines override or fill in what the search found. Sync 2 does match scene 1, but
        // that scene ends when the growth is over, not at the sync itself, so it gets a fuller
        // text.
        if (s.number == 1) ends = "(count 1 in scene 1)";
        if (s.number == 2) ends = "scene 1 (the sun grows, then scene 2)";
        if (s.number == 3 || s.number == 4)
            ends = "(count " + std::to_string(s.number - 2) + ", untested)";
        if (s.number == 6) ends = "(count 4, untested)";
        std::snprintf(line, sizeof line, "%4d  %5d  %3d  %8.2f  %5d  %s\n", s.number, s.order,
                      s.row, s.seconds, show_tick(s.seconds), ends.c_str());
        out += line;
    }
    out += "scene  start s    end s  on screen s\n";
    for (const auto& sc : scenes) {
        // The last scene has no end tick, so neither an end nor a duration can be worked out for
        // it.
        if (sc.end_tick < 0) {
            std::snprintf(line, sizeof line, "%5d  %7.2f        -  until Esc\n", sc.scene,
                          tick_seconds(sc.start_tick));
        } else {
            std::snprintf(line, sizeof line, "%5d  %7.2f  %7.2f  %6.2f%s\n", sc.scene,
                          tick_seconds(sc.start_tick), tick_seconds(sc.end_tick),
                          tick_seconds(sc.end_tick - sc.start_tick),
                          sc.ended_by_sync ? "  (music)" : "");
        }
        out += line;
    }
    return out;
}

}  // namespace compose
