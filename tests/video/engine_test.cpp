// The video engine on the virtual card: the menu's console lines, automatic choices, banked output
// and the DAC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>

#include "host/machine/pc.h"
#include "platform/memory.h"
#include "platform/timing.h"
#include "step_clock.h"
#include "video/video.h"

namespace {

// The console as a transcript, with the keys the user will type.
class ScriptConsole final : public video::Console {
  public:
    explicit ScriptConsole(std::string keys = "") : keys_(keys.begin(), keys.end()) {}
    void print_text(const std::string& text) override { out += text; }
    void print_zstring(const char* text) override { out += text; }
    void print_decimal(std::uint16_t value) override { out += std::to_string(value); }
    // Gives four upper-case digits with leading zeros and an h, so 0x13 prints as 0013h. That is
    // five characters and the terminator, which fit in the eight-byte buffer.
    void print_hex(std::uint16_t value) override {
        char text[8];
        std::snprintf(text, sizeof text, "%04Xh", value);
        out += text;
    }
    void print_newline() override { out += "\r\n"; }
    // Hands out one scripted key per call. The 0 returned on an empty queue is what the engine
    // takes as the end of input, so a test that types too few keys gets the automatic choices
    // instead of hanging.
    std::uint8_t wait_key() override {
        if (keys_.empty()) return 0;  // input has ended
        const char key = keys_.front();
        keys_.pop_front();
        ++keys_taken;
        return std::uint8_t(key);
    }
    std::string out;
    // Counts keys actually delivered, including those a prompt then ignores. Calls that find the
    // queue empty don't count, so 0 means that no scripted key was consumed.
    int keys_taken = 0;

  private:
    std::deque<char> keys_;
};

using testing_support::StepClock;

// A complete machine for one test. Members are built in declaration order, and that order matters:
// the clock must exist before the machine that runs on it, and the machine and console before the
// engine that is given both. Tests drive the engine and then read the results back from the card,
// the console transcript and the clock.
struct Rig {
    explicit Rig(const host::CardProfile& profile, std::string keys = "",
                 video::VideoSettings settings = {}, video::MenuAnswers answers = {})
        : pc(profile, clock), console(std::move(keys)), engine(pc, console, settings, answers) {}
    // Looks the card up by name and runs with default settings and no preset answers, so every
    // choice comes from the keys or from the automatic fallback.
    explicit Rig(const std::string& card, std::string keys = "")
        : Rig(host::card_profile(card), std::move(keys)) {}
    StepClock clock;
    host::Pc pc;
    ScriptConsole console;
    video::Engine engine;
};

// The transcript up to the point where the card is probed. A machine without VESA prints exactly
// this and stops. The space after each \xFE also ends the hex escape, which would otherwise
// swallow a following hex digit.
const std::string kHead =
    "    \xFE GRM 2.0 (vesa engine) by Grom of Ve'Nor\r\n"
    "      \xFE Vesa init...\r\n";

// Compares the entire transcript, so a change to the wording, spacing or order of the menu shows
// up here. The final line reads 410Eh where the list said 010Eh: bit 14 (4000h) is how a VBE mode
// number asks for the linear frame buffer.
TEST(VideoMenu, WholeMenuForASixteenBitModeWithLinearFrameBuffer) {
    // The mode prompt consumes "x3", dropping the x without an echo, and the access prompt
    // consumes "1".
    Rig rig("vbe2",
            "x3"
            "1");
    ASSERT_TRUE(video::video_init(rig.engine).ok);
    EXPECT_EQ(rig.console.out,
              kHead +
                  "       - Vesa: VESA 2.0\r\n"
                  "       - Card: Sunrise Virtual VGA 4096Kb\r\n"
                  "      \xFE Modes searching...\r\n"
                  "      \xFE User setup...\r\n"
                  "       - Passed mode list:\r\n"
                  "         1. 320x200x8 0013h (VGA)\r\n"
                  "         2. 320x200x15 010Dh LFB avalible\r\n"
                  "         3. 320x200x16 010Eh LFB avalible\r\n"
                  "         4. 320x200x32 010Fh LFB avalible  (tHE bEST !!!)\r\n"
                  "         5. 320x200x24 0120h LFB avalible\r\n"
                  "          Select mode: 3\r\n"
                  "       - LFB/Bank switching\r\n"
                  "         1. LFB\r\n"
                  "         2. Bank Switching\r\n"
                  "          Select: 1\r\n"
                  "       - Using mode: 410Eh 320x200x16bpp with Linear Frame Buffer\r\n");
    EXPECT_EQ(rig.engine.state.access, video::AccessKind::kLinear);
    // The engine has to draw straight into the card's own linear memory, not into a window or a
    // copy.
    EXPECT_EQ(rig.engine.state.video_memory, rig.pc.card().linear_frame_buffer());
}

// Each key string answers the mode prompt first, then whichever questions that mode calls for. A
// 16-bit mode asks for access only and keeps the 3:2:3 palette as its default. In the last case
// the mode prompt drops 0, 7, a and 9 and takes 1; the palette prompt then drops 0, 3 and 9 and
// takes 1.
TEST(VideoMenu, AnswersDecideAccessAndPalette) {
    struct Case {
        const char* keys;
        const char* tail;  // from the answer to the mode prompt on
        video::AccessKind access;
        video::PaletteKind palette;
    };
    const Case cases[] = {
        {"32",
         "3\r\n       - LFB/Bank switching\r\n         1. LFB\r\n         2. Bank Switching\r\n"
         "          Select: 2\r\n       - Using mode: 010Eh 320x200x16bpp\r\n",
         video::AccessKind::kBanked, video::PaletteKind::kRgb332},
        // The VGA entry asks for the palette only.
        {"12",
         "1\r\n       - Select pallete for 8bpp mode\r\n         1. RGB (3:2:3)\r\n"
         "         2. Grayscale\r\n          Select: 2\r\n"
         "       - Using mode: 0013h 320x200x8bpp\r\n",
         video::AccessKind::kVga, video::PaletteKind::kGray},
        // Keys outside the offered range are ignored.
        {"07a910391",
         "1\r\n       - Select pallete for 8bpp mode\r\n         1. RGB (3:2:3)\r\n"
         "         2. Grayscale\r\n          Select: 1\r\n"
         "       - Using mode: 0013h 320x200x8bpp\r\n",
         video::AccessKind::kVga, video::PaletteKind::kRgb332},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Rig rig("vbe2", c.keys);
        ASSERT_TRUE(video::video_init(rig.engine).ok);
        const std::string& out = rig.console.out;
        const std::size_t at = out.find("Select mode: ");
        ASSERT_NE(at, std::string::npos);
        // "Select mode: " is 13 characters long, so the compared text starts at the echoed answer.
        EXPECT_EQ(out.substr(at + 13), c.tail);
        EXPECT_EQ(rig.engine.state.access, c.access);
        EXPECT_EQ(rig.engine.chosen.palette, c.palette);
    }
}

// The accepted range follows the length of the list, not a fixed 1 to 5. The 640x480 mode is left
// out, so the list holds the VGA entry, 010Eh and 010Fh, and 4 is already out of range.
TEST(VideoMenu, OnlyListedNumbersEndTheModePrompt) {
    host::CardProfile card = host::card_profile("vbe12");
    card.modes = {{0x10E, 320, 200, 16}, {0x101, 640, 480, 8}, {0x10F, 320, 200, 32}};
    // The literal is split because "\x1b3" would be read as one longer hex escape instead of an
    // escape character followed by the digit 3.
    Rig rig(card,
            "0459\x1b"
            "3");
    ASSERT_TRUE(video::video_init(rig.engine).ok);
    // Five rejected keys (0, 4, 5, 9 and escape) and the accepted 3.
    EXPECT_EQ(rig.console.keys_taken, 6);
    EXPECT_NE(rig.console.out.find("         3. 320x200x32 010Fh  (tHE bEST !!!)\r\n"
                                   "          Select mode: 3\r\n"
                                   "       - Using mode: 010Fh 320x200x32bpp\r\n"),
              std::string::npos);
    // Without a linear frame buffer no line offers one and no access question is asked.
    EXPECT_EQ(rig.console.out.find("LFB"), std::string::npos);
}

// With no key at all, nothing is echoed after the prompt and the whole setup turns automatic. On
// this card that picks the 32-bit mode with its linear frame buffer, 010Fh shown as 410Fh.
TEST(VideoMenu, EndOfInputFallsBackToTheAutomaticChoice) {
    Rig rig("vbe2", "");
    ASSERT_TRUE(video::video_init(rig.engine).ok);
    EXPECT_NE(rig.console.out.find("          Select mode: \r\n      \xFE Auto setup...\r\n"
                                   "       - Using mode: 410Fh 320x200x32bpp with Linear Frame"),
              std::string::npos);
}

TEST(VideoMenu, AModeAnswerPastThisCardsListIsRefusedBeforeTheMenu) {
    // Three modes: the VGA entry and two of the card's.
    host::CardProfile card = host::card_profile("vbe2");
    card.modes = {{0x10E, 320, 200, 16}, {0x10F, 320, 200, 32}};
    // The queued 3 would be a valid answer. It must stay unread, which proves that a preset answer
    // out of range ends the setup rather than falling back to asking the user.
    Rig rig(card, "3", {}, video::MenuAnswers{4, {}, {}});
    const video::Result r = video::video_init(rig.engine);
    EXPECT_FALSE(r.ok);
    // A bad option value exits with 2, while failures of the machine itself (no VESA, no memory)
    // exit with 1.
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.error, "bad value for --mode: '4' (1 to 3 on this card)");
    EXPECT_TRUE(rig.console.out.ends_with("      \xFE User setup...\r\n")) << rig.console.out;
    EXPECT_EQ(rig.console.keys_taken, 0);
}

// Once a mode is settled, running out of input no longer discards it, unlike an input that ends at
// the mode prompt. The remaining questions are still printed, and their automatic answers are
// echoed as if typed, so the transcript looks the same either way.
TEST(VideoMenu, InputEndingAfterTheModeKeepsItAndAnswersTheRestAutomatically) {
    // An 8-bit mode with a linear frame buffer is asked both later questions.
    host::CardProfile card = host::card_profile("vbe2");
    // The list becomes the VGA entry as 1 and this mode as 2, which is why every case picks 2.
    card.modes = {{0x153, 320, 200, 8}};
    const std::string access =
        "       - LFB/Bank switching\r\n         1. LFB\r\n"
        "         2. Bank Switching\r\n          Select: ";
    const std::string palette =
        "       - Select pallete for 8bpp mode\r\n         1. RGB (3:2:3)\r\n"
        "         2. Grayscale\r\n          Select: ";
    // These preferences supply the answers that neither a key nor a preset gives: bank_only turns
    // the access answer into 2, and grayscale does the same for the palette.
    video::VideoSettings banked_grey;
    banked_grey.bank_only = 0xFF;
    banked_grey.grayscale = 0xFF;
    // A case combines typed keys, preferences and preset answers. In the answers, the first value
    // is the mode and the third the palette; an empty one leaves its question to the keys or the
    // preferences.
    struct Case {
        const char* what;
        std::string keys;
        video::VideoSettings settings;
        video::MenuAnswers answers;
        std::string tail;  // from the answer to the mode prompt on
    };
    const Case cases[] = {
        {"mode typed",
         "2",
         {},
         {},
         "2\r\n" + access + "1\r\n" + palette + "1\r\n" +
             "       - Using mode: 4153h 320x200x8bpp with Linear Frame Buffer\r\n"},
        {"mode and access typed",
         "22",
         {},
         {},
         "2\r\n" + access + "2\r\n" + palette + "1\r\n" +
             "       - Using mode: 0153h 320x200x8bpp\r\n"},
        {"mode given, the preferences decide",
         "",
         banked_grey,
         {2, {}, {}},
         "2\r\n" + access + "2\r\n" + palette + "2\r\n" +
             "       - Using mode: 0153h 320x200x8bpp\r\n"},
        {"mode and palette given",
         "",
         {},
         {2, {}, 2},
         "2\r\n" + access + "1\r\n" + palette + "2\r\n" +
             "       - Using mode: 4153h 320x200x8bpp with Linear Frame Buffer\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(card, c.keys, c.settings, c.answers);
        ASSERT_TRUE(video::video_init(rig.engine).ok);
        const std::string& out = rig.console.out;
        const std::size_t at = out.find("Select mode: ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(out.substr(at + 13), c.tail);
    }
}

// The transcript must end at the head: no card line, no mode search and no prompt. The reason is
// returned in the result and is not printed on the console.
TEST(VideoInit, NoVesaBiosStopsAfterVesaInit) {
    Rig rig("novesa");
    const video::Result r = video::video_init(rig.engine);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "GRM.error! vesa not found.");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(rig.console.out, kHead);
}

// Shows that the work buffer is allocated last, after the mode has been chosen and announced.
TEST(VideoInit, NoMemoryForTheWorkBufferStopsAfterTheModeLine) {
    std::vector<platform::Block> taken;
    // Takes blocks until the allocator returns null data, which leaves nothing for the engine's
    // own request.
    for (platform::Block b; (b = platform::alloc_block(16)).data != nullptr;) taken.push_back(b);
    video::VideoSettings settings;
    // Zero skips the menu and goes directly to the automatic choice, so no keys are needed.
    settings.user_setup = 0;
    Rig rig(host::card_profile("vbe2"), "", settings);
    const video::Result r = video::video_init(rig.engine);
    // The blocks go back before the results are checked, because the tests share one process and
    // later ones need this memory.
    for (platform::Block& b : taken) platform::free_block(b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "GRM.error! memory error.");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(rig.console.out.ends_with(
        "       - Using mode: 410Fh 320x200x32bpp with Linear Frame Buffer\r\n"));
}

TEST(VideoInit, ManyMatchingModesFillFiveEntriesAndTheMarker) {
    Rig rig("many", "5");
    ASSERT_TRUE(video::video_init(rig.engine).ok);
    EXPECT_EQ(rig.engine.modes.count, 5);
    // The marker occupies a sixth slot after the five entries, so the slot array must have room
    // for one more than the entry limit.
    EXPECT_EQ(rig.engine.modes.slots[5].mode_number, video::kEndOfList);
    EXPECT_EQ(rig.console.out.find("6. "), std::string::npos);
}

// Depth decides before position: 24 bits beats a 15-bit mode listed ahead of it, and 16 bits beats
// the VGA entry. Among equal depths the card's order decides, so 0x110 wins over a later 0x10F.
// When only the VGA entry is left, the automatic path records banked access, whereas picking that
// entry in the menu records kVga.
TEST(AutoSetup, PrefersDepthsInOrderAndFirstFound) {
    using video::AccessKind;
    struct Case {
        const char* what;
        std::vector<host::CardMode> modes;
        bool lfb;
        video::VideoSettings settings;
        std::uint16_t mode_number;
        AccessKind access;
    };
    video::VideoSettings bank_only, grey;
    bank_only.bank_only = 0xFF;
    grey.grayscale = 0xFF;
    const Case cases[] = {
        {"8 and 16 bits", {{0x10E, 320, 200, 16}}, true, {}, 0x10E, AccessKind::kLinear},
        {"only 8 bits", {{0x101, 640, 480, 8}}, true, {}, 0x13, AccessKind::kBanked},
        {"two of 32",
         {{0x110, 320, 200, 32}, {0x10F, 320, 200, 32}},
         true,
         {},
         0x110,
         AccessKind::kLinear},
        {"no linear frame buffer", {{0x10F, 320, 200, 32}}, false, {}, 0x10F, AccessKind::kBanked},
        {"banked only", {{0x10F, 320, 200, 32}}, true, bank_only, 0x10F, AccessKind::kBanked},
        {"24 before 15",
         {{0x10D, 320, 200, 15}, {0x120, 320, 200, 24}},
         true,
         grey,
         0x120,
         AccessKind::kLinear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::CardProfile card = host::card_profile("vbe2");
        card.modes = c.modes;
        card.linear_frame_buffer = c.lfb;
        video::VideoSettings settings = c.settings;
        settings.user_setup = 0;
        Rig rig(card, "", settings);
        ASSERT_TRUE(video::video_init(rig.engine).ok);
        EXPECT_NE(rig.console.out.find("Auto setup...\r\n"), std::string::npos);
        // The chosen entry keeps the plain mode number even when access is linear; the 4000h bit
        // seen in the console line is not stored here.
        EXPECT_EQ(rig.engine.chosen.entry.mode_number, c.mode_number);
        EXPECT_EQ(rig.engine.state.access, c.access);
        // The palette preference is recorded whatever the depth, as the 24-bit case with grayscale
        // set shows.
        EXPECT_EQ(rig.engine.chosen.palette, settings.grayscale == 0xFF
                                                 ? video::PaletteKind::kGray
                                                 : video::PaletteKind::kRgb332);
    }
    // A list with none of the five depths.
    video::ModeList odd;
    odd.append({4, 0x102, AccessKind::kBanked, 0});
    // Without a known depth the result is empty rather than an arbitrary entry, so callers have to
    // test it before use.
    EXPECT_FALSE(video::choose_automatically({}, odd).has_value());
}

// A frame of distinct bytes, so that every misplaced byte shows.
void fill_random(gfx::ScreenBuffer& frame, unsigned seed) {
    // A fixed seed makes the content repeatable: two rigs filled with the same seed hold identical
    // frames and their pictures can be compared.
    std::mt19937 rng(seed);
    for (auto& b : frame.bytes) b = std::uint8_t(rng());
}

// Converts all 320 x 200 = 64000 pixels in a single call, giving the unbroken byte stream that
// output cut into banks must reproduce.
std::vector<std::uint8_t> converted(video::PixelConverter c, const gfx::ScreenBuffer& frame,
                                    std::uint32_t bpp) {
    std::vector<std::uint8_t> out(std::size_t(64000) * bpp);
    c(frame.bytes.data(), out.data(), 64000, 4);
    return out;
}

// A frame is 64000 * 4 = 256000 bytes, or 3.9 banks of 65536, hence banks 0 to 3. The second pass
// matters because the first leaves bank 3 selected: each frame has to select bank 0 again before
// writing.
TEST(BankedOutput, ThirtyTwoBitsTakeBanksZeroToThreeEveryFrame) {
    Rig rig("vbe12", "4");  // 320 x 200 x 32, banked only
    ASSERT_TRUE(video::video_init(rig.engine).ok);
    video::video_set_mode(rig.engine);
    // The mask for offsets within a 64 KB window: 65536 - 1.
    EXPECT_EQ(rig.engine.state.window_mask, 0xFFFFu);
    gfx::ScreenBuffer& frame = *rig.engine.state.work_buffer;
    fill_random(frame, 7);
    for (int pass = 0; pass < 2; ++pass) {
        rig.pc.card().clear_bank_log();
        video::video_present(rig.engine);
        EXPECT_EQ(rig.pc.card().bank_log(), (std::vector<std::uint16_t>{0, 1, 2, 3}));
    }
    const std::vector<std::uint8_t> expected = converted(video::copy_pixels, frame, 4);
    const std::uint8_t* vram = rig.pc.card().video_memory();
    EXPECT_EQ(std::memcmp(vram, expected.data(), expected.size()), 0);
    // Bank 3 holds the last 59392 bytes; the rest of its window, cleared by the mode set, is
    // never written.
    EXPECT_EQ(std::count(vram + 256000, vram + 4 * 65536, 0), 4 * 65536 - 256000);
}

TEST(BankedOutput, TwentyFourBitPixelSplitsAcrossBanks) {
    Rig rig("vbe12", "5");  // 320 x 200 x 24
    ASSERT_TRUE(video::video_init(rig.engine).ok);
    video::video_set_mode(rig.engine);
    gfx::ScreenBuffer& frame = *rig.engine.state.work_buffer;
    fill_random(frame, 11);
    // Pixel 21845 starts at stream offset 65535: blue ends bank 0, green and red open bank 1.
    std::uint8_t* split = frame.bytes.data() + 21845 * 4;
    // Fixed, mutually different bytes replace the random ones, so swapped or repeated colours at
    // the bank boundary can't pass by chance.
    split[0] = 0xB1, split[1] = 0x61, split[2] = 0x71;
    video::video_present(rig.engine);
    // 64000 * 3 = 192000 bytes end inside the third bank, so bank 3 is never selected.
    EXPECT_EQ(rig.pc.card().bank_log(), (std::vector<std::uint16_t>{0, 1, 2}));
    const std::uint8_t* vram = rig.pc.card().video_memory();
    EXPECT_EQ(vram[65535], 0xB1);
    EXPECT_EQ(vram[65536], 0x61);
    EXPECT_EQ(vram[65537], 0x71);
    const std::vector<std::uint8_t> expected = converted(video::convert_32_to_24, frame, 3);
    EXPECT_EQ(std::memcmp(vram, expected.data(), expected.size()), 0);
}

// Entries 2 to 5 are the 15, 16, 32 and 24-bit modes. Entry 1 is left out because its second
// question is about the palette, not the access. Comparing the visible pictures checks the whole
// path, from conversion and bank switching to the way the card reads its memory back.
TEST(BankedOutput, EveryFormatThroughLinearAndBankedGivesTheSamePicture) {
    for (const char* mode : {"2", "3", "4", "5"}) {
        Rig linear("vbe2", std::string(mode) + "1"), banked("vbe2", std::string(mode) + "2");
        for (Rig* rig : {&linear, &banked}) {
            ASSERT_TRUE(video::video_init(rig->engine).ok);
            video::video_set_mode(rig->engine);
            fill_random(*rig->engine.state.work_buffer, 3);
            video::video_present(rig->engine);
        }
        EXPECT_EQ(linear.pc.card().visible_picture().bgrx, banked.pc.card().visible_picture().bgrx)
            << "mode " << mode;
        // Linear output must reach the card without a single bank switch.
        EXPECT_TRUE(linear.pc.card().bank_log().empty());
    }
}

TEST(VgaOutput, ModeThirteenWritesVgaMemoryWithoutBanks) {
    Rig rig("vbe2", "12");
    ASSERT_TRUE(video::video_init(rig.engine).ok);
    video::video_set_mode(rig.engine);
    gfx::ScreenBuffer& frame = *rig.engine.state.work_buffer;
    fill_random(frame, 5);
    video::video_present(rig.engine);
    EXPECT_TRUE(rig.pc.card().bank_log().empty());
    const std::vector<std::uint8_t> expected = converted(video::convert_32_to_8, frame, 1);
    // Mode 13h is drawn through the VGA window at A0000h in conventional memory, one byte per
    // pixel.
    EXPECT_EQ(std::memcmp(rig.pc.conventional_base() + 0xA0000, expected.data(), 64000), 0);
    // The byte just past the frame is still zero, so the converter did not write beyond its 64000
    // pixels.
    EXPECT_EQ(rig.pc.conventional_base()[0xA0000 + 64000], 0);
    // The grey palette went through the DAC ports: entry 37 shows 9, 9, 9.
    EXPECT_EQ(rig.pc.card().dac(37), (std::array<std::uint8_t, 3>{9, 9, 9}));
    // The last entry, 255 / 4 = 63, is the brightest value a six-bit DAC holds.
    EXPECT_EQ(rig.pc.card().dac(255), (std::array<std::uint8_t, 3>{63, 63, 63}));
}

// Follows one pixel from the work buffer to the screen. The expected values fit channels that are
// widened by repeating their top bits. Green 0x34 at 15 bits becomes 0x34 >> 3 = 6, then 6 << 3 |
// 6 >> 2 = 0x31. A DAC value of 56 becomes 56 << 2 | 56 >> 4 = 0xE3, and grey 0xCF / 4 = 51 comes
// back as 0xCF.
TEST(VirtualCard, ShowsEachFormatAsAMonitorWould) {
    struct Case {
        const char* keys;
        std::uint8_t in[3];   // blue, green, red in the frame
        std::uint8_t out[3];  // blue, green, red on screen
    };
    const Case cases[] = {
        {"51", {0x12, 0x34, 0x56}, {0x12, 0x34, 0x56}},  // 24 bits
        {"31", {0x12, 0x34, 0x56}, {0x10, 0x34, 0x52}},  // 16 bits: 5:6:5
        {"21", {0x12, 0x34, 0x56}, {0x10, 0x31, 0x52}},  // 15 bits: 5:5:5 banding
        {"11", {0xFF, 0xFF, 0xFF}, {0xE3, 0xC3, 0xE3}},  // 3:2:3 tops out at 56, 48, 56
        {"12", {0xFF, 0x64, 0xC8}, {0xCF, 0xCF, 0xCF}},  // grey: the packed byte 0xCF / 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Rig rig("vbe2", c.keys);
        ASSERT_TRUE(video::video_init(rig.engine).ok);
        video::video_set_mode(rig.engine);
        std::uint8_t* p = rig.engine.state.work_buffer->at(10, 20);
        std::memcpy(p, c.in, 3);
        video::video_present(rig.engine);
        const host::Picture picture = rig.pc.card().visible_picture();
        ASSERT_EQ(picture.width, 320);
        // Row 20, column 10 at four bytes per pixel, the same pixel that was written through
        // at(10, 20).
        const std::uint8_t* q = picture.bgrx.data() + (20 * 320 + 10) * 4;
        EXPECT_EQ(std::vector<std::uint8_t>(q, q + 3), std::vector<std::uint8_t>(c.out, c.out + 3));
    }
}

// One index write is followed by nine data writes, which fill entries 254 and 255 and then wrap to
// 0. Only the low six bits of each value are kept: 0xFF is stored as 0x3F and 0x40 as 0.
TEST(VirtualCard, DacTakesSixBitsAndAutoIncrements) {
    StepClock clock;
    host::Pc pc(host::card_profile("vbe2"), clock);
    pc.port_out(0x3C8, 254);
    for (std::uint8_t v : {1, 2, 3, 0xFF, 0x40, 0x3F, 7, 8, 9}) pc.port_out(0x3C9, v);
    EXPECT_EQ(pc.card().dac(254), (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(pc.card().dac(255), (std::array<std::uint8_t, 3>{0x3F, 0, 0x3F}));
    EXPECT_EQ(pc.card().dac(0), (std::array<std::uint8_t, 3>{7, 8, 9}));
}

// Waits end on whole multiples of the tick period, so three calls in a row take exactly three
// frames of the stepped clock. No mode has to be set first.
TEST(VirtualCard, EachRetraceWaitTakesOneDisplayFrame) {
    Rig rig("vbe2");
    for (std::uint64_t frame = 1; frame <= 3; ++frame) {
        video::wait_retrace(rig.pc);
        EXPECT_EQ(rig.clock.now(), frame * platform::kTickPeriod);
    }
    // Called during a retrace, the wait ends with that retrace.
    rig.clock.wait_until(4 * platform::kTickPeriod - 10);
    // The clock stands 10 units before the fourth boundary, and the wait returns at that boundary
    // instead of running on to the fifth.
    video::wait_retrace(rig.pc);
    EXPECT_EQ(rig.clock.now(), 4 * platform::kTickPeriod);
}

// Restoring sets text mode 3 and also releases the work buffer, so a frame pointer taken earlier
// must not be used afterwards. In text mode the card reports an empty picture.
TEST(VirtualCard, RestoreReturnsToTextMode) {
    Rig rig("vbe2", "41");
    ASSERT_TRUE(video::video_init(rig.engine).ok);
    video::video_set_mode(rig.engine);
    EXPECT_TRUE(rig.pc.card().graphics());
    EXPECT_TRUE(rig.pc.card().uses_linear());
    video::video_restore(rig.engine);
    EXPECT_EQ(rig.pc.card().mode(), 3);
    EXPECT_FALSE(rig.engine.state.work_buffer);
    EXPECT_TRUE(rig.pc.card().visible_picture().bgrx.empty());
}

}  // namespace
