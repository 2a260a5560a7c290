#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"
#include "TraceIntBuffer.h"
#include "TraceRegistry.h"
#include "TraceShell.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TraceScope parserScope("CmdTestParser");
TraceScope parserCmdScope("CmdTestParserCmd");
TraceScope otherScope("CmdTestZOther");

std::mutex callMutex;
std::vector<std::string> echoArguments;
int32_t echoBlock = 0;

int EchoFunction(StringTokenizer& arguments)
{
    std::lock_guard<std::mutex> guard(callMutex);
    echoArguments.clear();
    for (unsigned index = 0; index < arguments.Count(); ++index)
        echoArguments.push_back(arguments.At(index));
    echoBlock = OSUtil::GetCurrentBlock();
    return TraceFunction::SUCCESS;
}

int FailingFunction(StringTokenizer&)
{
    return TraceFunction::PARAMETER_ERROR;
}

TraceFunction echoFunction(&EchoFunction, "CmdTestEcho(int a, int b) - echoes its arguments");
TraceFunction failingFunction(&FailingFunction, "CmdTestFail() - always a parameter error");

std::string Echo(const std::string& command)
{
    return "\nCOMMAND TraceServer: " + command + "\n==============================================";
}

std::string Unknown(const std::string& command)
{
    return "TraceServer: received unknown command - " + command;
}

unsigned NumberOf(const TraceScope& scope)
{
    const std::vector<TraceScope*> scopes = TraceRegistry::instance().getScopes();
    return static_cast<unsigned>(std::find(scopes.begin(), scopes.end(), &scope) - scopes.begin()) + 1;
}

unsigned NumberOf(const TraceFunction& function)
{
    const std::vector<TraceFunction*> functions = TraceRegistry::instance().getFunctions();
    return static_cast<unsigned>(std::find(functions.begin(), functions.end(), &function) - functions.begin());
}

class TraceServerCommandsTest : public ::testing::Test
{
protected:
    // Runs the command in the test block and answers the forced lines it produced.
    std::vector<std::string> Run(const std::string& command) { return block.Command(command); }

    uint32_t Mask(const TraceScope& scope) { return scope.getBlockMask(block.block); }

    TraceServerFixture server;
    TraceTestBlock block{"CommandBlock"};
};
} // namespace

TEST_F(TraceServerCommandsTest, UnknownCommandIsEchoedAndAnswered)
{
    EXPECT_EQ((std::vector<std::string>{Echo("bogus x"), Unknown("bogus x")}), Run("bogus x"));
    EXPECT_EQ((std::vector<std::string>{Echo(""), Unknown("")}), Run(""));
    EXPECT_EQ((std::vector<std::string>{Echo("List"), Unknown("List")}), Run("List"));
}

TEST_F(TraceServerCommandsTest, SetWithPrefixAndExactPatterns)
{
    EXPECT_EQ(std::vector<std::string>{Echo("set CmdTestParser* stream flow")}, Run("set CmdTestParser* stream flow"));
    EXPECT_EQ(0x30001u, Mask(parserScope));
    EXPECT_EQ(0x30001u, Mask(parserCmdScope));
    EXPECT_EQ(0u, Mask(otherScope));

    Run("clear * all");
    Run("set cmdtestparser var");
    EXPECT_EQ(TraceScope::VAR, Mask(parserScope));
    EXPECT_EQ(0u, Mask(parserCmdScope));
}

TEST_F(TraceServerCommandsTest, FlagWordTable)
{
    struct Case
    {
        std::string command;
        uint32_t before;
        uint32_t after;
    };
    const Case cases[] = {
        {"set CmdTestZOther level 2", 0x10000, 0x10003},
        {"set CmdTestZOther level 0", 0x7, 0x0},
        {"set CmdTestZOther level 3", 0x0, 0x7},
        {"set CmdTestZOther level flow", 0x7, 0x0},
        {"set CmdTestZOther level", 0x5, 0x0},
        {"set CmdTestZOther stream", 0x7, 0x10001},
        {"set CmdTestZOther printf", 0x0, 0x10001},
        {"set CmdTestZOther async", 0x6, 0x800001},
        {"set CmdTestZOther block data int", 0x0, 0x700000},
        {"set CmdTestZOther all", 0x0, 0xFFFFFFFF},
        {"clear CmdTestZOther level 2", 0x10007, 0x10005},
        {"clear CmdTestZOther level 0", 0x10007, 0x10007},
        {"clear CmdTestZOther stream", 0x30007, 0x20000},
        {"clear CmdTestZOther async", 0x800003, 0x0},
        {"clear CmdTestZOther flow var", 0x60001, 0x1},
        {"clear CmdTestZOther", 0xFFFF, 0x0},
        {"clear CmdTestZOther all", 0xFFFF, 0x0},
    };
    for (const Case& entry : cases)
    {
        block.Run([&] { otherScope.updateMask(TraceScope::ALL, entry.before); });
        EXPECT_EQ(std::vector<std::string>{Echo(entry.command)}, Run(entry.command)) << entry.command;
        EXPECT_EQ(entry.after, Mask(otherScope)) << entry.command;
    }
}

TEST_F(TraceServerCommandsTest, SetByNumberAndRefusedWords)
{
    const std::string byNumber = "set " + std::to_string(NumberOf(otherScope)) + " level 2";
    Run(byNumber);
    EXPECT_EQ(0x3u, Mask(otherScope));
    EXPECT_EQ(0u, Mask(parserScope));

    const std::string levelFour = "set CmdTestZOther level 4";
    EXPECT_EQ((std::vector<std::string>{Echo(levelFour), Unknown(levelFour)}), Run(levelFour));
    EXPECT_EQ(0x3u, Mask(otherScope));

    // Words before an unknown one stay applied.
    const std::string unknownWord = "set CmdTestZOther var bogus flow";
    EXPECT_EQ((std::vector<std::string>{Echo(unknownWord), Unknown(unknownWord)}), Run(unknownWord));
    EXPECT_EQ(0x40003u, Mask(otherScope));

    for (const std::string command : {"set CmdTestZOther", "set", "clear"})
        EXPECT_EQ((std::vector<std::string>{Echo(command), Unknown(command)}), Run(command)) << command;
}

TEST_F(TraceServerCommandsTest, ListShowsTheCallingBlocksMasks)
{
    Run("set CmdTestParser stream flow");
    Run("set CmdTestParserCmd var");
    char rows[256];
    std::snprintf(rows, sizeof(rows), "%5u %-26s 0x%08X\n%5u %-26s 0x%08X\n", NumberOf(parserScope), "CmdTestParser",
                  0x30001u, NumberOf(parserCmdScope), "CmdTestParserCmd", 0x40000u);
    const std::string header = "\n------------------------------------------------------\nList all trace-scopes "
                               "matching template 'CmdTestParser*'\nindex name                       mask\n"
                               "------------------------------------------------------\n";
    const std::string footer = "------------------------------------------------------\n";
    EXPECT_EQ((std::vector<std::string>{Echo("list CmdTestParser*"), header + rows + footer}),
              Run("list CmdTestParser*"));

    std::snprintf(rows, sizeof(rows), "%5u %-26s 0x%08X\n%5u %-26s 0x%08X\n", NumberOf(parserScope), "CmdTestParser",
                  0x10000u, NumberOf(parserCmdScope), "CmdTestParserCmd", 0u);
    EXPECT_EQ(header + rows + footer, Run("list CmdTestParser* stream").at(1));

    std::snprintf(rows, sizeof(rows), "%5u %-26s 0x%08X\n", NumberOf(parserScope), "CmdTestParser", 0x30001u);
    EXPECT_EQ("\n------------------------------------------------------\nList all trace-scopes matching template "
              "'cmdtestparser'\nindex name                       mask\n"
              "------------------------------------------------------\n" + std::string(rows) + footer,
              Run("list cmdtestparser").at(1));
}

TEST_F(TraceServerCommandsTest, PrefixFloodAndIwarn)
{
    struct PrefixCase
    {
        std::string command;
        uint32_t flags;
        size_t answers;
    };
    const PrefixCase prefixCases[] = {
        {"prefix file line", TraceServer::PREFIX_FILE | TraceServer::PREFIX_LINE, 1},
        {"prefix process block ticks", TraceServer::PREFIX_PROCESS | TraceServer::PREFIX_BLOCK | TraceServer::PREFIX_TICKS, 1},
        {"prefix time bogus", TraceServer::PREFIX_TIME, 2},
        {"prefix all", 0xFFFFFFFFu, 1},
    };
    for (const PrefixCase& entry : prefixCases)
    {
        const std::vector<std::string> lines = Run(entry.command);
        EXPECT_EQ(entry.flags, TraceServer::GetPrefixFlags()) << entry.command;
        ASSERT_EQ(entry.answers, lines.size()) << entry.command;
        EXPECT_TRUE(lines.back().ends_with(entry.answers == 1 ? Echo(entry.command) : Unknown(entry.command)));
        Run("prefix");
        EXPECT_EQ(0u, TraceServer::GetPrefixFlags());
    }

    const std::string on = "\nTraceServer: flood mode is ON.\n";
    const std::string off = "\nTraceServer: flood mode is OFF.\n";
    struct Case
    {
        std::string command;
        std::string answer;
    };
    // In flood mode the answers reach every output, this block's too.
    for (const Case& entry : {Case{"flood", off}, Case{"flood 1", on}, Case{"flood", on}, Case{"flood 0", off},
                              Case{"flood 1", on}, Case{"flood x", off}})
        EXPECT_EQ((std::vector<std::string>{Echo(entry.command), entry.answer}), Run(entry.command));

    EXPECT_EQ("\nTraceServer: iwarn mode is ON.\n", Run("iwarn").at(1));
    EXPECT_EQ("\nTraceServer: iwarn mode is OFF.\n", Run("iwarn 0").at(1));
    EXPECT_FALSE(TraceServer::GetIntWarning());
    EXPECT_EQ("\nTraceServer: iwarn mode is ON.\n", Run("iwarn 2").at(1));
}

TEST_F(TraceServerCommandsTest, FunctionListAndCalls)
{
    char rows[256];
    std::snprintf(rows, sizeof(rows), "%5u %s\n%5u %s\n", NumberOf(echoFunction), echoFunction.getUsage(),
                  NumberOf(failingFunction), failingFunction.getUsage());
    EXPECT_EQ("\n------------------------------------------------------\nList all trace-functions matching template "
              "'cmdtest*'\nindex name\n------------------------------------------------------\n" +
                  std::string(rows) + "------------------------------------------------------\n",
              Run("flist cmdtest*").at(1));

    const std::string success = "Successfully executed '" + std::string(echoFunction.getUsage()) + "'\n";
    EXPECT_EQ((std::vector<std::string>{Echo("call CmdTestEcho( 5, 7)"), success}), Run("call CmdTestEcho( 5, 7)"));
    EXPECT_EQ((std::vector<std::string>{"5", "7"}), echoArguments);
    EXPECT_EQ(block.block, echoBlock);

    const std::string byNumber = "call " + std::to_string(NumberOf(echoFunction)) + "(1)";
    EXPECT_EQ(success, Run(byNumber).at(1));
    EXPECT_EQ(std::vector<std::string>{"1"}, echoArguments);

    const std::string failing = "call cmdtestfail()";
    EXPECT_EQ((std::vector<std::string>{Echo(failing),
                                        "Parameter error when executing '" + std::string(failingFunction.getUsage()) +
                                            "'\n",
                                        Unknown(failing)}),
              Run(failing));
    const std::string missing = "call NoSuchFunction(3)";
    EXPECT_EQ((std::vector<std::string>{Echo(missing), "Function not declared 'NoSuchFunction'\n", Unknown(missing)}),
              Run(missing));
    // Without a name nothing is called: the empty word would match the start of the first number.
    for (const std::string nameless : {"call", "call ()"})
    {
        echoArguments.clear();
        EXPECT_EQ((std::vector<std::string>{Echo(nameless), "Function not declared ''\n", Unknown(nameless)}),
                  Run(nameless));
        EXPECT_TRUE(echoArguments.empty()) << nameless;
    }
}

TEST_F(TraceServerCommandsTest, XcallRunsTheFunctionInTheTargetProcess)
{
    TraceTestBlock target("XcallBlock");
    TraceLineCollector targetProcess;
    const int32_t targetPid = OSUtil::CreateProcess(&targetProcess, "XcallTarget", 8000, 20, target.block, 0);
    OSUtil::StartProcess(targetPid);

    const std::string command = "xcall XcallTarget CmdTestEcho(9)";
    EXPECT_EQ((std::vector<std::string>{Echo(command), "Process name found, triggered Function execution"}),
              Run(command));
    const std::string success = "Successfully executed '" + std::string(echoFunction.getUsage()) + "'\n";
    ASSERT_TRUE(target.output.WaitForCount(2));
    EXPECT_EQ((std::vector<std::string>{Echo("call CmdTestEcho(9)"), success}), target.Lines());
    EXPECT_EQ(std::vector<std::string>{"9"}, echoArguments);
    EXPECT_EQ(target.block, echoBlock);
    ASSERT_TRUE(OSUtil::KillProcess(targetPid));

    EXPECT_EQ((std::vector<std::string>{Echo("xcall NoSuchProcess f()"), "No process with this name found",
                                        Unknown("xcall NoSuchProcess f()")}),
              Run("xcall NoSuchProcess f()"));
    EXPECT_EQ((std::vector<std::string>{Echo("xcall"), "Missing parameter for process name", Unknown("xcall")}),
              Run("xcall"));
}

TEST_F(TraceServerCommandsTest, InterruptRingReadOut)
{
    const std::string header = "\n------------------------------------------------------\nList trace-int buffer";
    const std::string footer = "------------------------------------------------------\n";
    TraceIntBuffer::instance().clear();
    EXPECT_EQ((std::vector<std::string>{Echo("ibuf"), header, footer}), Run("ibuf"));

    // 40 lines of 9 characters ("nn text\n" with a two-digit number): pieces end at the first line end
    // at or after 256 characters further.
    for (int index = 0; index < 40; ++index)
        TraceRawMessage("entry!");
    const std::string readOut = TraceIntBuffer::instance().readOut();
    std::vector<std::string> expected = {Echo("ibuf"), header};
    size_t position = 0;
    while (position < readOut.size())
    {
        if (readOut.size() - position > 256)
        {
            const size_t end = readOut.find('\n', position + 256);
            expected.push_back(readOut.substr(position, end - position));
            position = end + 1;
        }
        else
        {
            expected.push_back(readOut.substr(position));
            position = readOut.size();
        }
    }
    expected.push_back(footer);
    const std::vector<std::string> lines = Run("ibuf");
    EXPECT_EQ(expected, lines);
    EXPECT_EQ(5u, lines.size());
    TraceIntBuffer::instance().clear();
}

namespace
{
std::vector<std::string> slaveCalls;
void ScopeListHook() { slaveCalls.push_back("slist"); }
void FunctionListHook() { slaveCalls.push_back("sflist"); }
void StoreHook() { slaveCalls.push_back("sstore"); }
void ScopeHook(const std::string& scope, int value) { slaveCalls.push_back(scope + "=" + std::to_string(value)); }
void CallHook(int function, int p1, int p2, int p3)
{
    slaveCalls.push_back("call " + std::to_string(function) + " " + std::to_string(p1) + " " + std::to_string(p2) +
                         " " + std::to_string(p3));
}
} // namespace

TEST_F(TraceServerCommandsTest, SlaveCommandsNeedTheirHooks)
{
    for (const std::string command : {"slist", "sflist", "sstore", "sset a 1", "sclear a", "scall 1"})
        EXPECT_EQ((std::vector<std::string>{Echo(command), Unknown(command)}), Run(command)) << command;

    TraceServer::SetSlaveScopeListHook(&ScopeListHook);
    TraceServer::SetSlaveFunctionListHook(&FunctionListHook);
    TraceServer::SetSlaveStoreHook(&StoreHook);
    TraceServer::SetSlaveScopeHook(&ScopeHook);
    TraceServer::SetSlaveCallHook(&CallHook);
    for (const std::string command : {"slist", "sflist", "sstore", "sset Pump", "sset Pump x 5", "sclear Pump",
                                      "scall 3 1 x 2", "scall 4 1 2 3"})
        EXPECT_EQ(std::vector<std::string>{Echo(command)}, Run(command)) << command;
    EXPECT_EQ((std::vector<std::string>{"slist", "sflist", "sstore", "Pump=1", "Pump=5", "Pump=0", "call 3 1 0 0",
                                        "call 4 1 2 3"}),
              slaveCalls);
    EXPECT_EQ((std::vector<std::string>{Echo("sset"), "invalid parameter: scope\n"}), Run("sset"));
    EXPECT_EQ((std::vector<std::string>{Echo("scall x"), "invalid parameter: funcId\n"}), Run("scall x"));
}

TEST_F(TraceServerCommandsTest, HelpIsFourLines)
{
    for (const std::string command : {"help", "?"})
    {
        const std::vector<std::string> lines = Run(command);
        ASSERT_EQ(5u, lines.size());
        EXPECT_EQ(0u, lines[1].find("\n****************************************************************************\n\n"
                                    "Kernora Trace Tool Help\n\ncall functionName( params )\n"));
        EXPECT_EQ(0u, lines[2].find("flood [ 1 | 0 ]\n"));
        EXPECT_EQ(0u, lines[3].find("prefix [ process | time | ticks | file | line | block | all ]\n"));
        EXPECT_EQ(0u, lines[4].find("tbreset\n"));
        EXPECT_TRUE(lines[4].ends_with("    functionName may also be replaced by the function number listed with command flist.\n\n"
                                       "****************************************************************************\n\n"));
    }
}

// "treset" resets the calling block and then, through the shell, every other registered block in a
// process of that block; the shell block is the same again afterwards.
TEST_F(TraceServerCommandsTest, TresetResetsEveryRegisteredBlock)
{
    TraceTestBlock other("TresetOther");
    Run("set CmdTestZOther stream");
    other.Run([] { TraceServer::ExecuteCommand("set CmdTestZOther var"); });
    ASSERT_EQ(0x10001u, Mask(otherScope));
    ASSERT_EQ(TraceScope::VAR, otherScope.getBlockMask(other.block));
    const int32_t savedShellBlock = TraceShell::GetShellBlock();
    TraceShell::SetShellBlock(block.block);
    TraceServer::SetPrefixFlags(TraceServer::PREFIX_TICKS);
    EXPECT_TRUE(Run("treset").at(0).ends_with(Echo("treset")));
    EXPECT_EQ(0u, Mask(otherScope));
    EXPECT_EQ(0u, otherScope.getBlockMask(other.block));
    EXPECT_EQ(0u, TraceServer::GetPrefixFlags());
    EXPECT_EQ(block.block, TraceShell::GetShellBlock());
    TraceShell::SetShellBlock(savedShellBlock);
}
