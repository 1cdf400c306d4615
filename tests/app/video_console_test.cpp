// The video engine's console lines as the program prints them, with the menus answered through
// stdin or options.
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace {

using testing_support::RunResult;

// The test card on the virtual card, headless, for a few frames; `keys` are stdin's bytes.
RunResult run_test_card(const std::string& args, const std::string& keys) {
    // The caller's options go after the fixed ones, so the literal must end in a space. The run
    // asks for raw console output because the expected strings hold the bytes themselves, 0xFE and
    // CR LF included.
    return testing_support::run_program(
        "PROGRAM --raw-console --headless --test-card --ticks 3 " + args, 10, keys);
}

// Every case that gets past the option check prints these lines first, even the one that then
// finds no VESA. The space after \xFE also ends the escape: a hex digit there would be read as
// part of it.
const std::string kStart =
    "    \xFE GRM 2.0 (vesa engine) by Grom of Ve'Nor\r\n"
    "      \xFE Vesa init...\r\n";
const std::string kVbe2List =
    "       - Vesa: VESA 2.0\r\n"
    "       - Card: Sunrise Virtual VGA 4096Kb\r\n"
    "      \xFE Modes searching...\r\n"
    "      \xFE User setup...\r\n"
    "       - Passed mode list:\r\n"
    "         1. 320x200x8 0013h (VGA)\r\n"
    "         2. 320x200x15 010Dh LFB avalible\r\n"
    "         3. 320x200x16 010Eh LFB avalible\r\n"
    "         4. 320x200x32 010Fh LFB avalible  (tHE bEST !!!)\r\n"
    "         5. 320x200x24 0120h LFB avalible\r\n";
// Ends at the prompt with no line break, since the answer is echoed on the same line. The echo is
// the line's number even when an option gave the answer: --access bank shows as 2.
const std::string kAccess =
    "       - LFB/Bank switching\r\n"
    "         1. LFB\r\n"
    "         2. Bank Switching\r\n"
    "          Select: ";
const std::string kPalette =
    "       - Select pallete for 8bpp mode\r\n"
    "         1. RGB (3:2:3)\r\n"
    "         2. Grayscale\r\n"
    "          Select: ";

// Compares the whole output, so a question too many, too few or out of order fails. Each accepted
// key answers one question: of "x9132", x and 9 are no mode, 1 picks VGA, 3 is no palette and 2
// picks grey.
TEST(VideoConsole, WholeMenusAnsweredThroughStdinAndOptions) {
    struct Case {
        const char* what;
        // The keys are written as one literal per answer, which the compiler joins: "3" "1" is the
        // input "31".
        std::string args, keys, out;
        int code;
    };
    // A linear frame buffer shows as 4000h added to the mode number: 010Eh becomes 410Eh, while
    // the banked mode keeps 010Eh.
    const Case cases[] = {
        {"16 bits, linear frame buffer", "",
         "3"
         "1",
         kStart + kVbe2List + "          Select mode: 3\r\n" + kAccess + "1\r\n" +
             "       - Using mode: 410Eh 320x200x16bpp with Linear Frame Buffer\r\n",
         0},
        {"16 bits, banked", "",
         "3"
         "2",
         kStart + kVbe2List + "          Select mode: 3\r\n" + kAccess + "2\r\n" +
             "       - Using mode: 010Eh 320x200x16bpp\r\n",
         0},
        {"VGA with grey, keys outside the choices ignored", "",
         "x9"
         "1"
         "3"
         "2",
         kStart + kVbe2List + "          Select mode: 1\r\n" + kPalette + "2\r\n" +
             "       - Using mode: 0013h 320x200x8bpp\r\n",
         0},
        {"answers as options", "--mode 2 --access bank --palette gray", "",
         kStart + kVbe2List + "          Select mode: 2\r\n" + kAccess + "2\r\n" +
             "       - Using mode: 010Dh 320x200x15bpp\r\n",
         0},
        // Input that ends keeps the answers given; the questions left take the automatic answers.
        {"input ends at the access question", "", "2",
         kStart + kVbe2List + "          Select mode: 2\r\n" + kAccess + "1\r\n" +
             "       - Using mode: 410Dh 320x200x15bpp with Linear Frame Buffer\r\n",
         0},
        {"8 bits given, input already ended", "--mode 1", "",
         kStart + kVbe2List + "          Select mode: 1\r\n" + kPalette + "1\r\n" +
             "       - Using mode: 0013h 320x200x8bpp\r\n",
         0},
        {"a mode with a linear frame buffer given, input already ended", "--mode 3", "",
         kStart + kVbe2List + "          Select mode: 3\r\n" + kAccess + "1\r\n" +
             "       - Using mode: 410Eh 320x200x16bpp with Linear Frame Buffer\r\n",
         0},
        {"input ends at the mode question: the automatic choice, with the access given",
         "--access bank", "",
         kStart + kVbe2List + "          Select mode: \r\n" + "      \xFE Auto setup...\r\n" +
             "       - Using mode: 010Fh 320x200x32bpp\r\n",
         0},
        {"automatic", "--auto", "",
         kStart + "       - Vesa: VESA 2.0\r\n       - Card: Sunrise Virtual VGA 4096Kb\r\n" +
             "      \xFE Modes searching...\r\n      \xFE Auto setup...\r\n" +
             "       - Using mode: 410Fh 320x200x32bpp with Linear Frame Buffer\r\n",
         0},
        {"automatic, banked only, VESA 1.2", "--auto --card vbe12", "",
         kStart + "       - Vesa: VESA 1.2\r\n       - Card: Sunrise Virtual VGA 1.2 1024Kb\r\n" +
             "      \xFE Modes searching...\r\n      \xFE Auto setup...\r\n" +
             "       - Using mode: 010Fh 320x200x32bpp\r\n",
         0},
        {"no VESA BIOS", "--card novesa", "1", kStart + "      \xFE GRM.error! vesa not found.\r\n",
         1},
        // No menu has a sixth line: refused before anything is printed.
        {"a --mode past the list", "--mode 6", "", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = run_test_card(c.args, c.keys);
        // Neither check stops the loop, so one wrong case still shows its output and exit code and
        // lets the later ones run.
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exit_code, c.code);
    }
}

TEST(VideoConsole, ManyModesStopAtFiveLines) {
    // With no keys to read, both menu answers have to come from the options.
    const RunResult run = run_test_card("--card many --mode 5 --access lfb", "");
    EXPECT_EQ(run.exit_code, 0);
    // One search string spans the fifth line and the prompt, which proves that nothing is printed
    // between them.
    EXPECT_NE(run.out.find("         5. 320x200x24 0120h LFB avalible\r\n"
                           "          Select mode: 5\r\n"),
              std::string::npos);
    EXPECT_EQ(run.out.find("6. "), std::string::npos);
}

}  // namespace
