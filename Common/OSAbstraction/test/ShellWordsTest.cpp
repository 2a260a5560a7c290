/*
 * Tests the shell words by executing command lines and comparing what they cause. Words meant for
 * the trace server are checked through the echo lines that reach the output process of a test
 * block, the others through the text captured from stderr. The fixture makes its own block the
 * shell block for the length of a test.
 */
#include "ShellWords.h"
#include "StderrMessages.h"
#include "TraceForced.h"
#include "TraceShell.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Builds the echo expected for one server command; it is a single trace line with line feeds
// inside, so it counts as one entry in the collected lines.
std::string Echo(const std::string& command)
{
    return "\nCOMMAND TraceServer: " + command + "\n==============================================";
}

class ShellWordsTest : public ::testing::Test
{
protected:
    ShellWordsTest()
    {
        RegisterShellWords();
        savedShellBlock = TraceShell::GetShellBlock();
        TraceShell::SetShellBlock(block.block);
    }
    // Runs before the members are destroyed, so the shell block is switched back while the test
    // block still exists.
    ~ShellWordsTest() override { TraceShell::SetShellBlock(savedShellBlock); }

    // The trace server commands that a shell line produced, from their echo lines.
    std::vector<std::string> ServerLines(const char* line, int expectedResult = 0)
    {
        block.output.Clear();
        EXPECT_EQ(expectedResult, TraceShell::Execute(line)) << line;
        // The marker is sent after the command; once it is the last line collected, the command's
        // lines are taken to be complete. It is removed again below.
        block.Run([] { TRACE_FORCE_STREAM("end"); });
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return !lines.empty() && lines.back() == "end";
        }));
        std::vector<std::string> lines = block.Lines();
        lines.pop_back();
        return lines;
    }

    // Declared before block, so the server is initialised before the block registers and is reset
    // only after the block has gone.
    TraceServerFixture server;
    TraceTestBlock block{"ShellWordsBlock"};
    int32_t savedShellBlock = 0;
};
} // namespace

TEST_F(ShellWordsTest, TraceServerWordsPassTheirLineOn)
{
    // Two single quotes in a shell line reach the server as one double quote.
    EXPECT_EQ(std::vector<std::string>{Echo("set \"Pars*\" stream")}, ServerLines("set ''Pars*'' stream"));
    const std::vector<std::string> iwarn = ServerLines("iwarn 0");
    // The echo is followed by one answer line, whose text is left open here.
    ASSERT_EQ(2u, iwarn.size());
    EXPECT_EQ(Echo("iwarn 0"), iwarn[0]);
    EXPECT_FALSE(TraceServer::GetIntWarning());
}

TEST_F(ShellWordsTest, TraceConfigTakesOneQuotedCommand)
{
    const std::vector<std::string> lines = ServerLines("tcfg \"iwarn 0\"");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Echo("iwarn 0"), lines[0]);

    StderrMessages console;
    // Without an argument nothing may reach the server: the result is UNKNOWN_COMMAND and the
    // usage goes to stderr.
    EXPECT_EQ(std::vector<std::string>{}, ServerLines("tcfg", TraceShell::UNKNOWN_COMMAND));
    EXPECT_EQ("trace config - send a configuration command to the trace server\n"
              "usage: traceconfig \"<cmd-string>\"\n       or\n       tcfg <cmd-string>\n",
              console.Text());
}

TEST_F(ShellWordsTest, BlockShellListsAndSelectsBlocks)
{
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("bshell 0"));
    const std::string listing = console.Text();
    EXPECT_EQ(0u, listing.find("  No | blockID    | name          \n"
                               "=====|============|======================================\n"));
    char own[96];
    const auto blocks = TraceServer::ListBlocks();
    // The list numbers blocks from 1, so index 0 is expected as " * 1". The star belongs to the
    // block that the fixture selected.
    for (size_t index = 0; index < blocks.size(); ++index)
        if (blocks[index].second == "ShellWordsBlock")
            std::snprintf(own, sizeof(own), " *%2u | 0x%08X | ShellWordsBlock\n", static_cast<unsigned>(index + 1),
                          static_cast<unsigned>(block.block));
    EXPECT_NE(std::string::npos, listing.find(own)) << listing;
    EXPECT_TRUE(listing.ends_with("\n\n"));

    EXPECT_EQ(0, TraceShell::Execute("bver"));
    // Only the new output is expected, so Text() has to drop what it returned before.
    EXPECT_EQ("1.0\n", console.Text());
}

TEST_F(ShellWordsTest, BlockCommandUsageAndUnknownMode)
{
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("bcmd 0 10"));
    EXPECT_EQ(0u, console.Text().find(">>>>>>>>>>>bcmd - block command execution\n  Usage:\n"));
    // An unknown mode is reported as text only; the result is still 0.
    EXPECT_EQ(0, TraceShell::Execute("bcmd 2 10 'bver'"));
    EXPECT_EQ(">>>>>>>>>>>bcmd - block command execution\n>>>>>>>>>>>bcmd unknown mode 2\n", console.Text());
    // The semicolon separates two commands, hence two version lines.
    EXPECT_EQ(0, TraceShell::Execute("bcmd 1 0 'bver;bver'"));
    EXPECT_EQ(">>>>>>>>>>>bcmd - block command execution\n1.0\n1.0\n", console.Text());
}

TEST_F(ShellWordsTest, SleepWaitsTheGivenTime)
{
    StderrMessages console;
    const uint32_t start = OSUtil::GetMsTicks();
    EXPECT_EQ(0, TraceShell::Execute("sleep 30"));
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    EXPECT_GE(OSUtil::GetMsTicks() - start, 30u);
    EXPECT_EQ("sleep 30 msecs\n", console.Text());
}
