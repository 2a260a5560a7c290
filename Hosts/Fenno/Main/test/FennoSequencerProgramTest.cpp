#include "FennoSequencerProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// The list that a line ("COSY:<keyword> <list>..." in either case) belongs to.
int ListOf(const std::string& line)
{
    char keyword[8] = {};
    int list = 0;
    EXPECT_EQ(2, std::sscanf(line.c_str(), "%*5c%7s %d", keyword, &list)) << line;
    return list;
}

TEST(FennoSequencerProgramTest, TheProgramBuildsItsListsInOrderWithTheirLineCounts)
{
    const std::span<const char* const> program = fennoSequencerProgram();
    ASSERT_EQ(407u, program.size());
    std::vector<int> order;
    std::map<int, int> lines;
    for (const char* text : program)
    {
        const int list = ListOf(text);
        if (order.empty() || order.back() != list)
            order.push_back(list);
        ++lines[list];
    }
    EXPECT_EQ((std::vector<int>{-1, -2, -400, -401, -402, -405, -406, -407, -410, -411, -412, -413, -414, -415, -416,
                                -600, -610, -620, -999}),
              order);
    EXPECT_EQ(2, lines[-1]);
    EXPECT_EQ(57, lines[-2]);
    EXPECT_EQ(1, lines[-600]);
    EXPECT_EQ(38, lines[-999]);
}

TEST(FennoSequencerProgramTest, LinesAreSentAsWritten)
{
    const std::span<const char* const> program = fennoSequencerProgram();
    const std::vector<std::string> texts(program.begin(), program.end());
    auto index = [&](const std::string& line) {
        const auto found = std::find(texts.begin(), texts.end(), line);
        EXPECT_NE(texts.end(), found) << line;
        return found - texts.begin();
    };
    // The temperature-ready commands of the two stages run in parallel, in lower case.
    EXPECT_LT(index("cosy:ipar -2,'wltr -1', 80010"), index("cosy:ipar -2,'wrtr -1', 80020"));
    EXPECT_LT(index("COSY:RUN  -2, -400"), index("COSY:SYNC -2, 80001"));
    EXPECT_EQ("COSY:SEND -2, 80403", texts[index("COSY:TRC  -2,'exit'") - 1]);
    EXPECT_EQ("COSY:SEND -400, 80001", texts[index("COSY:TRC  -400, 'exit'") - 1]);
    EXPECT_EQ("COSY:ISEQ -999,'THRM 0'", texts.back());
    EXPECT_EQ("COSY:NEW  -1", texts.front());
}
}  // namespace
