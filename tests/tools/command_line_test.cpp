// The tools' command lines: help, and refusals that write nothing.
#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

// Checks the tools' shared command-line parser at two levels. The first tests feed word lists to
// the parser in process, using a made-up tool description, and compare the operands, option
// values, error text and usage text it gives. The last one starts the built tools through the
// shell and compares exit code and console output, then looks for stray files. This description
// has one required operand, OUT, and an optional PLAN; an option with an empty value name, such as
// --quiet, takes no value.
const command_line::Tool kTool{"tool",
                               "does its work",
                               {"OUT", "PLAN"},
                               1,
                               {{"--sheet", "FILE", "also a sheet"}, {"--quiet", "", "says less"}}};

command_line::Parsed parse(std::vector<const char*> words) {
    // The parser expects the program's name first, as main gets it, so {"out", "-h"} is passed as
    // three words. The list is taken by value so that the name can be inserted.
    words.insert(words.begin(), "tool");
    return command_line::parse(kTool, int(words.size()), words.data());
}

TEST(ToolCommandLine, TakesOperandsAndOptions) {
    // Options stand before and between the operands on purpose: s.png must go to --sheet and leave
    // "out" as the first operand.
    const command_line::Parsed p = parse({"--sheet", "s.png", "out", "--quiet", "plan"});
    // Stops here on a refusal, because the lookup of --sheet below would throw if the option had
    // not been stored.
    ASSERT_EQ(p.error, "");
    EXPECT_FALSE(p.help);
    EXPECT_EQ(p.operands, (std::vector<std::string>{"out", "plan"}));
    EXPECT_EQ(p.values.at("--sheet"), "s.png");
    // An option without a value is recorded by its presence alone.
    EXPECT_TRUE(p.values.contains("--quiet"));
    // Help needs none of the operands.
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"out", "-h"}).help);
}

TEST(ToolCommandLine, RefusesWithOneLine) {
    struct Case {
        std::vector<const char*> words;
        std::string error;
    };
    // Each line has a single fault or pairs one with --help, so the expected message also settles
    // which check wins. An empty word counts as a given operand, hence "is empty" and not
    // "missing".
    const Case cases[] = {
        {{}, "tool: OUT missing (try --help)"},
        {{""}, "tool: OUT is empty"},
        {{"--bogus", "out"}, "tool: unknown option '--bogus' (try --help)"},
        // A mistyped option is not taken for a file to write.
        {{"-"}, "tool: unknown option '-' (try --help)"},
        {{"out", "plan", "more"}, "tool: unexpected argument 'more' (try --help)"},
        {{"out", "--sheet"}, "tool: option --sheet needs a value"},
        {{"out", "--sheet", ""}, "tool: option --sheet needs a value"},
        {{"--sheet", "--help", "out"},
         "tool: option --sheet needs a value, but --help is an option"},
        {{"out", "--sheet", "a", "--sheet", "b"}, "tool: --sheet given twice"},
        // A bad word is refused even beside --help.
        {{"--help", "--bogus"}, "tool: unknown option '--bogus' (try --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The whole message is compared, and it carries no line end; the built tools' output below
        // shows one after it.
        EXPECT_EQ(parse(c.words).error, c.error);
    }
}

TEST(ToolCommandLine, HelpListsTheOptions) {
    // The descriptions line up two blanks after the longest option, "--sheet FILE" with 12
    // characters, so --quiet is followed by seven blanks. --help is listed although the
    // description above does not name it.
    EXPECT_EQ(command_line::usage_text(kTool),
              "usage: tool OUT [PLAN] [--sheet FILE] [--quiet]\n"
              "does its work\n"
              "  --sheet FILE  also a sheet\n"
              "  --quiet       says less\n"
              "  --help        this text\n");
}

// The built tools, run in an empty folder: help and refusals leave it empty.
TEST(ToolCommandLine, ToolsWriteNothingForHelpOrABadLine) {
    struct Case {
        std::string line;
        int code;
        // Standard output is matched only by its beginning, so the option list after the usage
        // line can change freely; standard error must match in full.
        std::string out_start, err;
    };
    // The single quotes keep a build path with blanks as one word for the shell.
    const std::string compose = "'" SUNRISE_BINARY_DIR "/tools/compose_music/compose_music'";
    const std::string assets = "'" SUNRISE_BINARY_DIR "/tools/make_assets/make_assets'";
    // Help exits with 0 and a refused command line with 2.
    const Case cases[] = {
        {compose + " --help", 0, "usage: compose_music OUTPUT.xm [PLAN.txt] [--plan-if-changed]\n",
         ""},
        {compose + " --bogus", 2, "", "compose_music: unknown option '--bogus' (try --help)\n"},
        {compose, 2, "", "compose_music: OUTPUT.xm missing (try --help)\n"},
        {assets + " --help", 0,
         "usage: make_assets [DATA_DIR] [--contact-sheet FILE.png] [--icons DIR]\n", ""},
        {assets, 2, "", "make_assets: DATA_DIR missing (try --help)\n"},
        {assets + " . --contact-sheet", 2, "",
         "make_assets: option --contact-sheet needs a value\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case gets a new folder, so a file left by one cannot be blamed on another.
        const std::filesystem::path dir = testing_support::make_temp_dir("sunrise-tool");
        ASSERT_FALSE(dir.empty());
        const testing_support::RunResult r =
            testing_support::run_program("cd '" + dir.string() + "' && " + c.line);
        EXPECT_EQ(r.exit_code, c.code);
        EXPECT_TRUE(r.out.starts_with(c.out_start)) << r.out;
        EXPECT_EQ(r.err, c.err);
        // This has to come before the folder is removed. The captured output does not disturb it,
        // since the run helper keeps that in a separate folder of its own.
        EXPECT_TRUE(std::filesystem::is_empty(dir));
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
