#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "ShellWords.h"
#include "StderrMessages.h"
#include "TraceForced.h"
#include "TraceShell.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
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
    ~ShellWordsTest() override { TraceShell::SetShellBlock(savedShellBlock); }

    // The trace server commands that a shell line produced, from their echo lines.
    std::vector<std::string> ServerLines(const char* line, int expectedResult = 0)
    {
        block.output.Clear();
        EXPECT_EQ(expectedResult, TraceShell::Execute(line)) << line;
        block.Run([] { TRACE_FORCE_STREAM("end"); });
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return !lines.empty() && lines.back() == "end";
        }));
        std::vector<std::string> lines = block.Lines();
        lines.pop_back();
        return lines;
    }

    TraceServerFixture server;
    TraceTestBlock block{"ShellWordsBlock"};
    int32_t savedShellBlock = 0;
};
} // namespace

TEST_F(ShellWordsTest, TraceServerWordsPassTheirLineOn)
{
    EXPECT_EQ(std::vector<std::string>{Echo("set \"Pars*\" stream")}, ServerLines("set ''Pars*'' stream"));
    const std::vector<std::string> iwarn = ServerLines("iwarn 0");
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
    for (size_t index = 0; index < blocks.size(); ++index)
        if (blocks[index].second == "ShellWordsBlock")
            std::snprintf(own, sizeof(own), " *%2u | 0x%08X | ShellWordsBlock\n", static_cast<unsigned>(index + 1),
                          static_cast<unsigned>(block.block));
    EXPECT_NE(std::string::npos, listing.find(own)) << listing;
    EXPECT_TRUE(listing.ends_with("\n\n"));

    EXPECT_EQ(0, TraceShell::Execute("bver"));
    EXPECT_EQ("1.0\n", console.Text());
}

TEST_F(ShellWordsTest, BlockCommandUsageAndUnknownMode)
{
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("bcmd 0 10"));
    EXPECT_EQ(0u, console.Text().find(">>>>>>>>>>>bcmd - block command execution\n  Usage:\n"));
    EXPECT_EQ(0, TraceShell::Execute("bcmd 2 10 'bver'"));
    EXPECT_EQ(">>>>>>>>>>>bcmd - block command execution\n>>>>>>>>>>>bcmd unknown mode 2\n", console.Text());
    // Numbers are read in 32 bits: 2^32 + 1 is out of range, never mode 1.
    EXPECT_EQ(0, TraceShell::Execute("bcmd 4294967297 0 'bver'"));
    EXPECT_EQ(">>>>>>>>>>>bcmd - block command execution\n>>>>>>>>>>>bcmd unknown mode 4294967295\n",
              console.Text());
    EXPECT_EQ(0, TraceShell::Execute("bcmd 1 0 'bver;bver'"));
    EXPECT_EQ(">>>>>>>>>>>bcmd - block command execution\n1.0\n1.0\n", console.Text());
}

TEST_F(ShellWordsTest, SleepWaitsTheGivenTime)
{
    StderrMessages console;
    const uint32_t start = OSUtil::GetMsTicks();
    EXPECT_EQ(0, TraceShell::Execute("sleep 30"));
    EXPECT_GE(OSUtil::GetMsTicks() - start, 30u);
    EXPECT_EQ("sleep 30 msecs\n", console.Text());
}

TEST_F(ShellWordsTest, HelpListsEveryWordWithItsUsageAndHelp)
{
    const struct
    {
        const char* name;
        const char* usage;
        const char* help;
    } words[] = {
        {"ton", "ton", "trace on - switch-on the shell-trace process"},
        {"toff", "toff", "trace off - switch-off the shell-trace process"},
        {"tcfg", "tcfg  \"<cmd-string>\"", "trace config - send a configuration command to the trace server"},
        {"tps", "tps [-b]", "trace process list - ps equivalent (-b for block local)"},
        {"list", "list [<scopeName>]", "list all trace-scopes matching the scopeName"},
        {"set", "set <scopeName> <stream | flow | level <levNum> | var | block | data | int |all>",
         "set the specified bits for all scopes matching the scopeName"},
        {"clear", "clear <scopeName> <stream | flow | level <levNum> | var | block | data | int |all>",
         "clear the specified bits for all scopes matching the scopeName"},
        {"prefix", "prefix [process | block | time | ticks | file | line | all]", "configure the prefix for trace-output"},
        {"store", "store", "store the trace configuration"},
        {"restore", "restore", "restore the previously stored trace configuration"},
        {"flist", "flist", "list all trace-functions"},
        {"call", "call <trace-func call>", "call a trace-function"},
        {"xcall", "xcall <processName> <trace-func call>",
         "execute a trace-function in the context of the specified process"},
        {"ibuf", "ibuf", "read trace-int buffer"},
        {"iwarn", "iwarn [0|1]", "enable/disable warnings for possible loss of traces by an interrupt"},
        {"flood", "flood [1|0]", "switch traces to flood mode (=1) or to normal mode (=0)"},
        {"treset", "treset", "reset all actual and stored trace settings"},
        {"tbreset", "tbreset", "reset actual and stored trace settings of active block-shell"},
        {"sleep", "sleep <timeInMS>", "sleep for the specified time in milli-seconds"},
        {"bcmd", "bcmd 0 <waitTimeInMS> <cmds>", "execute the ;-separated commands in each existing block shell"},
        {"bshell", "bshell [<BlockNumber>]", "show or set active block shell"},
        {"bver", "bver", "show the shell version number"},
        {"help", "help", "print this help text"},
    };
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("help"));
    const std::string text = console.Text();
    for (const auto& word : words)
    {
        char line[256];
        std::snprintf(line, sizeof(line), " %20s %s - %s\n", word.name, word.usage, word.help);
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
}

TEST_F(ShellWordsTest, ProcessListOfTheBlockOrOfAll)
{
    TraceTestBlock other{"ShellWordsOther"};
    StderrMessages console;
    char ownBlock[16];
    char otherBlock[16];
    std::snprintf(ownBlock, sizeof(ownBlock), "0x%08x", static_cast<unsigned>(block.block));
    std::snprintf(otherBlock, sizeof(otherBlock), "0x%08x", static_cast<unsigned>(other.block));
    const struct
    {
        const char* line;
        bool othersListed;
    } cases[] = {{"tps -b", false}, {"tps", true}, {"tps -a", true}, {"tps -b -b", true}, {"tps -B", true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(0, TraceShell::Execute(c.line));
        const std::string text = console.Text();
        EXPECT_NE(std::string::npos, text.find(ownBlock)) << c.line << "\n" << text;
        EXPECT_EQ(c.othersListed, text.find(otherBlock) != std::string::npos) << c.line << "\n" << text;
    }
}

TEST_F(ShellWordsTest, BlockShellSelectsABlockByItsNumber)
{
    TraceTestBlock other{"ShellWordsOther"};
    const auto blocks = TraceServer::ListBlocks();
    unsigned otherNumber = 0;
    for (size_t index = 0; index < blocks.size(); ++index)
        if (blocks[index].second == "ShellWordsOther")
            otherNumber = static_cast<unsigned>(index + 1);
    ASSERT_NE(0u, otherNumber);
    StderrMessages console;
    // A number beyond 32 bits is out of range; it never wraps round to a block's number.
    for (const std::string& ignored : {std::string("0"), std::to_string(blocks.size() + 1), std::string("x"),
                                       std::to_string(4294967296ull + otherNumber)})
    {
        EXPECT_EQ(0, TraceShell::Execute(("bshell " + ignored).c_str()));
        EXPECT_EQ(block.block, TraceShell::GetShellBlock()) << ignored;
    }
    console.Text();
    EXPECT_EQ(0, TraceShell::Execute(("bshell " + std::to_string(otherNumber)).c_str()));
    EXPECT_EQ(other.block, TraceShell::GetShellBlock());
    char marked[96];
    std::snprintf(marked, sizeof(marked), " *%2u | 0x%08X | ShellWordsOther\n", otherNumber,
                  static_cast<unsigned>(other.block));
    EXPECT_NE(std::string::npos, console.Text().find(marked));
    TraceShell::SetShellBlock(block.block);
}

TEST_F(ShellWordsTest, BlockCommandRunsTheListInEveryBlock)
{
    TraceTestBlock other{"ShellWordsOther"};
    const auto blocks = TraceServer::ListBlocks();
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("bcmd 0 0 'bver;bver'"));
    const std::string text = console.Text();
    std::string expected = ">>>>>>>>>>>bcmd - block command execution\n";
    for (const auto& [id, name] : blocks)
        expected += ">>>>>>>>>>>switch to block " + name + " (" + id + ")\n1.0\n1.0\n";
    char finished[128];
    std::snprintf(finished, sizeof(finished), ">>>>>>>>>>>bcmd finished. switch back to block %s (0x%X)\n",
                  OSUtil::GetProcessName(block.block).c_str(), static_cast<unsigned>(block.block));
    EXPECT_EQ(expected + finished, text);
    EXPECT_EQ(block.block, TraceShell::GetShellBlock());
}

TEST_F(ShellWordsTest, SleepNeedsExactlyOneArgument)
{
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("sleep"));
    EXPECT_EQ(0, TraceShell::Execute("sleep 1 2"));
    EXPECT_EQ("", console.Text());
    EXPECT_EQ(0, TraceShell::Execute("sleep soon"));
    EXPECT_EQ("sleep 0 msecs\n", console.Text());
    // Out of the 32-bit range: no number, not 1 ms.
    EXPECT_EQ(0, TraceShell::Execute("sleep 4294967297"));
    EXPECT_EQ("sleep 0 msecs\n", console.Text());
}
