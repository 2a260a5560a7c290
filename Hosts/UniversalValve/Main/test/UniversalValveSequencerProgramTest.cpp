/*
 * Checks the valve's sequencer program as text: each line is split into keyword, list number and
 * arguments, and the tests then look at the sequence of lists or at the arguments that one list
 * gives one keyword. The program is fetched and parsed again for every such lookup, so the tests
 * share no state.
 */
#include "UniversalValveSequencerProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Line
{
    std::string keyword;
    int list = 0;
    std::string arguments;
};

// "COSY:<keyword> <list>[, <arguments>]".
Line Parse(const std::string& text)
{
    Line line;
    char keyword[8] = {};
    int consumed = 0;
    // The width 7 leaves room for the terminator in the 8-byte buffer, and %n is not counted in
    // the result, hence 2. In COSY:RUN -2, -600, 80600 the number ends at the comma, so list
    // becomes -2 and the rest starts with that comma.
    EXPECT_EQ(2, std::sscanf(text.c_str(), "COSY:%7s %d%n", keyword, &line.list, &consumed)) << text;
    line.keyword = keyword;
    std::string rest = text.substr(static_cast<size_t>(consumed));
    // The search from position 0 can match only at the start, so later commas stay: the example
    // keeps -600, 80600.
    if (rest.rfind(", ", 0) == 0)
        rest.erase(0, 2);
    line.arguments = rest;
    return line;
}

std::vector<Line> Program()
{
    std::vector<Line> lines;
    for (const char* text : universalValveSequencerProgram())
        lines.push_back(Parse(text));
    return lines;
}

// The arguments of the lines of list with the keyword, in order.
std::vector<std::string> Arguments(int list, const std::string& keyword)
{
    std::vector<std::string> found;
    for (const Line& line : Program())
        if (line.list == list && line.keyword == keyword)
            found.push_back(line.arguments);
    return found;
}
}  // namespace

TEST(UniversalValveSequencerProgramTest, TheListsComeInOrderWithTheirLineCounts)
{
    const std::vector<std::pair<int, size_t>> expected = {
        {-2, 51},   {-4, 75},   {-400, 60}, {-401, 18}, {-402, 18}, {-405, 32}, {-406, 52},
        {-407, 32}, {-410, 16}, {-411, 16}, {-412, 5},  {-413, 10}, {-414, 9},  {-415, 18},
        {-416, 21}, {-600, 1},  {-610, 1},  {-620, 1},  {-1, 2},
    };
    std::vector<std::pair<int, size_t>> runs;
    for (const Line& line : Program())
    {
        // NEW opens a run at zero and is then counted itself, so a list of one line, such as -600,
        // is its NEW alone.
        if (line.keyword == "NEW")
            runs.emplace_back(line.list, 0);
        // Ends the test when the first line is not NEW, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().first, line.list) << "a list's lines are consecutive";
        ++runs.back().second;
    }
    EXPECT_EQ(expected, runs);
    EXPECT_EQ(438u, universalValveSequencerProgram().size());
}

TEST(UniversalValveSequencerProgramTest, TheListsCarryTheirInstructionsAndArguments)
{
    const struct
    {
        int list;
        const char* keyword;
        // One entry per matching line, in program order; a single empty string means one line
        // without arguments, an empty vector no such line.
        std::vector<std::string> arguments;
    } cases[] = {
        {-400,
         "ISEQ",
         {"'TOSY? 80401,80402,80405,80406,80407,80408'", "'POS 1'", "'POS 2'", "'POS 1'", "'POS 1'", "'POS 1'",
          "'PARK 1'", "'PARK 0'"}},
        {-400, "RUN", {"-401", "-402", "-407", "-415", "-416", "-405", "-406"}},
        {-401, "ISEQ", {"'DPOS 2'", "'DPOS 1'"}},
        {-402, "ISEQ", {"'DPOS 1'", "'DPOS 2'"}},
        {-415, "ISEQ", {"'DPOS 5'", "'DPOS 1'"}},
        {-405, "ISEQ", {"'SSNP'", "'NSNP'", "'DSNP'", "'NSNP:NPCC'"}},
        {-405, "EVNT", {"450", "451", "452", "453"}},
        {-406,
         "ISEQ",
         {"'WST'", "'SRPT'", "'WST'", "'NRPT'", "'WST'", "'DRPT'", "'WST'", "'BRPT'", "'WST'", "'FRPT'", "'WST'",
          "'BRPT:NPC'"}},
        {-406, "SYNC", {"455, 456, 457, 458, 459, 460, 80403, 0"}},
        {-410, "CALL", {"-412", "-413"}},
        {-411, "CALL", {"-412", "-414"}},
        {-2, "RUN", {"-400", "-600, 80600", "-610, 80610", "-620, 80620"}},
        {-2, "IPAR", {"'RUN', 80000"}},
        {-4, "IPAR", {"'VINJ:WAIT', 80630", "'RUN', 303"}},
        {-1, "ISEQ", {"'RUN'"}},
        {-600, "NEW", {""}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.arguments, Arguments(each.list, each.keyword)) << each.list << " " << each.keyword;
    std::vector<std::string> increments;
    // Together the two loops expect fourteen lines, from 101, 101 to 108, 108 and from 140, 140 to
    // 145, 145.
    for (int n = 101; n <= 108; ++n)
        increments.push_back(std::to_string(n) + ", " + std::to_string(n));
    for (int n = 140; n <= 145; ++n)
        increments.push_back(std::to_string(n) + ", " + std::to_string(n));
    EXPECT_EQ(increments, Arguments(-4, "INC"));
}
