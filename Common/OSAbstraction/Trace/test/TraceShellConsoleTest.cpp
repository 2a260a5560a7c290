#include "Console.h"
#include "DebugWindowOutput.h"

#include "StderrMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<size_t> sizesOf(const std::vector<std::string>& messages)
{
    std::vector<size_t> sizes;
    for (const std::string& message : messages)
        sizes.push_back(message.size());
    return sizes;
}
} // namespace

TEST(TraceShellConsoleTest, DebugWindowOutputWritesPiecesOfAtMost1000)
{
    const struct
    {
        size_t length;
        std::vector<size_t> pieces;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {1000, {1000}},
        {1001, {1000, 1}},
        {2500, {1000, 1000, 500}},
        {3000, {1000, 1000, 1000}},
    };
    StderrMessages output;
    for (const auto& c : cases)
    {
        std::string text(c.length, 'x');
        MsVSPrintToOutput(text.c_str());
        std::vector<std::string> messages = output.Take();
        EXPECT_EQ(c.pieces, sizesOf(messages)) << c.length;
        std::string joined;
        for (const std::string& message : messages)
            joined += message;
        EXPECT_EQ(text, joined);
    }
}

TEST(TraceShellConsoleTest, DebugWindowOutputStopsAtTheFirstZero)
{
    StderrMessages output;
    MsVSPrintToOutput(std::string("ab\0cd", 5).c_str());
    MsVSPrintToOutput(nullptr);
    EXPECT_EQ(std::vector<std::string>{"ab"}, output.Take());
}

TEST(TraceShellConsoleTest, ConsoleFormatsLikePrintf)
{
    StderrMessages output;
    consolePrintf("INIT phase %d/%d\n", 2, 6);
    consolePrint("plain text");
    consolePrintf(nullptr);
    EXPECT_EQ((std::vector<std::string>{"INIT phase 2/6\n", "plain text"}), output.Take());
}

TEST(TraceShellConsoleTest, ConsoleCutsAtFormatLengthPlus999)
{
    StderrMessages output;
    const std::string longText(100000, 'y');
    // "%s|" is 3 characters long: at most 1002 characters are printed.
    consolePrintf("%s|", longText.c_str());
    EXPECT_EQ(std::string(1002, 'y'), output.Text());
    consolePrintf("%s|", std::string(1001, 'y').c_str());
    EXPECT_EQ(std::string(1001, 'y') + "|", output.Text());
}
