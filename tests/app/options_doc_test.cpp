// docs/options.md against the program's option table: one row for every option, with the limits
// of its value, and the rules between options exactly as the program enforces them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"

namespace {

// The rows of the tables under each heading of the page, as cells with their text trimmed (the
// header row and the separator left out). "\|" in a cell is a "|" of the text.
using Rows = std::vector<std::vector<std::string>>;

// Reads the page line by line. A row is filed under the nearest heading above it, so several
// tables under one heading add to the same Rows. A file that cannot be opened gives an empty map,
// not an error.
std::map<std::string, Rows> tables_by_heading(const std::string& path) {
    std::map<std::string, Rows> tables;
    std::ifstream in(path);
    std::string line, heading;
    bool header_next = true;
    while (std::getline(in, line)) {
        if (!line.starts_with("|")) {
            // The key is the text after the first space: "## Options" becomes "Options", whatever
            // the heading's level. Without a space, find gives npos, npos + 1 wraps to 0 and the
            // whole line is kept.
            if (line.starts_with("#")) heading = line.substr(line.find(' ') + 1);
            header_next = true;  // a table starts with its header row
            continue;
        }
        // One empty cell is open from the start, and the scan begins at 1 to pass the opening "|".
        std::vector<std::string> cells(1);
        for (std::size_t i = 1; i < line.size(); ++i) {
            // Tested before the bare "|", or an escaped one would split the cell: a\|b must stay
            // one cell, "a|b".
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
                cells.back() += '|';
                ++i;
            } else if (line[i] == '|') {
                cells.emplace_back();
            } else {
                cells.back() += line[i];
            }
        }
        // "| a | b |" has split into " a ", " b " and an empty cell, which goes. A row must
        // therefore end in "|", or its last real cell is dropped.
        cells.pop_back();  // after the closing "|"
        for (std::string& c : cells) {
            // A cell of spaces alone comes out empty: npos as the count erases all of it, and then
            // npos + 1 is 0, a valid position in an empty string.
            c.erase(0, c.find_first_not_of(' '));
            c.erase(c.find_last_not_of(' ') + 1);
        }
        if (header_next) {  // the header row; the separator row follows
            header_next = false;
            std::getline(in, line);
            continue;
        }
        tables[heading].push_back(cells);
    }
    return tables;
}

// The `code` spans of a cell, in order.
std::vector<std::string> code_spans(const std::string& cell) {
    // Backticks are taken in pairs, so "`a` or `b`" gives a and b. One left without a partner ends
    // the search.
    std::vector<std::string> spans;
    for (std::size_t at = cell.find('`'); at != std::string::npos;) {
        const std::size_t end = cell.find('`', at + 1);
        if (end == std::string::npos) break;
        spans.push_back(cell.substr(at + 1, end - at - 1));
        at = cell.find('`', end + 1);
    }
    return spans;
}

// Falls back to the whole cell, so an option written without backticks still compares by its text.
std::string first_span(const std::string& cell) {
    const std::vector<std::string> spans = code_spans(cell);
    return spans.empty() ? cell : spans.front();
}

std::string without_backticks(std::string text) {
    std::erase(text, '`');
    return text;
}

const std::string kPage = SUNRISE_SOURCE_DIR "/docs/options.md";

class OptionsPage : public ::testing::Test {
  protected:
    // Read afresh for each test, since gtest builds a new fixture every time. Looking up a heading
    // the page lacks with [] gives no rows.
    std::map<std::string, Rows> tables_ = tables_by_heading(kPage);
};

TEST_F(OptionsPage, HasOneRowForEveryOptionWithTheLimitsOfItsValue) {
    std::map<std::string, std::string> rows;  // "--name VALUE" -> meaning
    for (const auto& row : tables_["Options"]) {
        ASSERT_GE(row.size(), 2u);
        const std::vector<std::string> spans = code_spans(row[0]);
        ASSERT_EQ(spans.size(), 1u) << "one option a row: " << row[0];
        EXPECT_TRUE(rows.emplace(spans[0], without_backticks(row[1])).second)
            << spans[0] << " has two rows";
    }
    // Stops here with one message when the page or its heading is not found, instead of one
    // failure for every option.
    ASSERT_FALSE(rows.empty()) << kPage << " has no table under \"## Options\"";
    std::set<std::string> listed;
    for (const app::OptionHelp& o : app::documented_options()) {
        std::string left(o.name);
        // Must build the same text as the span in the first cell, with one space before the value
        // name; a flag is its name alone.
        if (!o.value_name.empty()) left.append(" ").append(o.value_name);
        listed.insert(left);
        const auto row = rows.find(left);
        if (row == rows.end()) {
            ADD_FAILURE() << kPage << " has no row for `" << left << "` in its Options table";
            continue;
        }
        // A substring is enough, so the row may say more around the accepted values.
        if (!o.accepted.empty()) {
            EXPECT_NE(row->second.find(o.accepted), std::string::npos)
                << "the row of " << left << " does not say its values: " << o.accepted;
        }
    }
    for (const auto& [left, meaning] : rows)
        EXPECT_TRUE(listed.contains(left))
            << kPage << " lists `" << left << "`, which the program does not take so";
}

TEST_F(OptionsPage, SaysWhichOptionsNeedAnother) {
    // Needs are a set, so the page may name two alternatives in either order.
    std::set<std::pair<std::string, std::set<std::string>>> documented, enforced;
    for (const auto& row : tables_["Options that need another"]) {
        ASSERT_GE(row.size(), 2u);
        const std::vector<std::string> needs = code_spans(row[1]);
        documented.insert({first_span(row[0]), {needs.begin(), needs.end()}});
    }
    for (const app::OptionRequirement& r : app::option_requirements()) {
        std::set<std::string> needs{std::string(r.needs)};
        if (!r.or_needs.empty()) needs.insert(std::string(r.or_needs));
        enforced.insert({std::string(r.option), needs});
    }
    // Equality fails both for a rule the page leaves out and for one the program does not have.
    EXPECT_EQ(documented, enforced);
}

TEST_F(OptionsPage, SaysWhichOptionsCannotGoTogether) {
    // The pairs are ordered: the page must put in its first column the option the program's table
    // names first.
    std::set<std::pair<std::string, std::string>> documented, enforced;
    for (const auto& row : tables_["Options that cannot go together"]) {
        ASSERT_GE(row.size(), 2u);
        for (const std::string& other : code_spans(row[1]))
            EXPECT_TRUE(documented.insert({first_span(row[0]), other}).second)
                << row[0] << " with " << other << " is said twice";
    }
    for (const app::OptionConflict& c : app::option_conflicts())
        enforced.insert({std::string(c.first), std::string(c.second)});
    // Checked one way and then the other, so that a failure names the pair and the side that lacks
    // it.
    for (const auto& [first, second] : enforced)
        EXPECT_TRUE(documented.contains({first, second}))
            << kPage << " does not say that " << first << " cannot go with " << second;
    for (const auto& [first, second] : documented)
        EXPECT_TRUE(enforced.contains({first, second}))
            << kPage << " says " << first << " cannot go with " << second
            << ", which the program allows";
}

}  // namespace
