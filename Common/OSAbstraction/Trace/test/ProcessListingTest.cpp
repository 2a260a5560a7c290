#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OSDebugCommands.h"
#include "OSUtilBlock.h"
#include "OSUtilHost.h"
#include "OSUtilProcessInfo.h"
#include "ProcessListing.h"
#include "ProcessTestSupport.h"
#include "StderrMessages.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

namespace
{
std::vector<std::string>& forcedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void recordForcedLine(const char*, int, const std::string& text)
{
    forcedLines().push_back(text);
}

// Runs a debug command with its argument text and answers its forced lines.
std::vector<std::string> runCommand(int (*command)(StringTokenizer&), const std::string& arguments, int expectedResult = 0)
{
    forcedLines().clear();
    SetTraceForcedReceiver(&recordForcedLine);
    StringTokenizer tokens(arguments, " (),", 0);
    EXPECT_EQ(command(tokens), expectedResult);
    SetTraceForcedReceiver(nullptr);
    return forcedLines();
}
}  // namespace

TEST(ProcessListingTest, ProcessLinesPadTheNameAndShowThePidTwice)
{
    EXPECT_EQ(ProcessListing::ProcessLine("Parser", 500), " Parser.................0x000001f4 (=500)\n");
    EXPECT_EQ(ProcessListing::ProcessLine("MainThread", OSUtil::MAIN_THREAD_PID),
              " MainThread.............0x88888888 (=-2004318072)\n");
    EXPECT_EQ(ProcessListing::ProcessLine("AVeryLongProcessNameOf26", 1), " AVeryLongProcessNameOf26.0x00000001 (=1)\n");
    EXPECT_EQ(ProcessListing::BlockLine(1), "Block id=0x00000001\n");
}

TEST(ProcessListingTest, ListingOfOneBlockIsSortedByName)
{
    int32_t block = OSUtil::CreateBlock("Listing", 0, "", false);
    RecordingProcess zeta;
    RecordingProcess alpha;
    ScopedProcess zetaProcess(zeta, "Zeta", block, false);
    ScopedProcess alphaProcess(alpha, "Alpha", block, false);
    EXPECT_EQ(OSUtil::GetProcessListText(block), "\n" + ProcessListing::BlockLine(block) +
                                                      ProcessListing::ProcessLine("Alpha", alphaProcess.pid) +
                                                      ProcessListing::ProcessLine("Zeta", zetaProcess.pid));
    OSUtil::KillBlock(block);
}

TEST(ProcessListingTest, PrintTextShowsTheMarkedBlocksWithTotals)
{
    const std::string listing = "\nBlock id=0x00000001\n A.0x00000101 (=257)\n B.0x00000102 (=258)\n"
                                "Block id=0x00000002\n C.0x00000103 (=259)\n";
    const std::string header = "================================\n";
    const std::string columns = " process-name         PID\n--------------------------------\n";
    EXPECT_EQ(ProcessListing::PrintText(listing, "0x", true),
              "process list\n" + header + " Block id=0x00000001\n" + columns +
                  " A.0x00000101 (=257)\n B.0x00000102 (=258)\nTotal 2 processes in block\n" + header +
                  " Block id=0x00000002\n" + columns + " C.0x00000103 (=259)\nTotal 1 processes in block\n"
                  "Total 3 processes\n");
    EXPECT_EQ(ProcessListing::PrintText(listing, "0x00000002", false),
              "process list\n" + header + " Block id=0x00000002\n" + columns +
                  " C.0x00000103 (=259)\nTotal 1 processes in block\n");
    EXPECT_EQ(ProcessListing::PrintText(listing, "0x00000001", false),
              "process list\n" + header + " Block id=0x00000001\n" + columns +
                  " A.0x00000101 (=257)\n B.0x00000102 (=258)\nTotal 2 processes in block\n");
}

TEST(ProcessListingTest, PrintProcessListOfTheOwnBlockGoesToTheConsole)
{
    StderrMessages console;
    OSUtil::PrintProcessList(true);
    EXPECT_EQ(console.Text(), ProcessListing::PrintText(OSUtil::GetProcessListText(0), "0x00000001", false));
}

TEST(ProcessListingTest, NotTerminatedProcessesAreReportedExceptTheMainThread)
{
    int32_t block = OSUtil::CreateBlock("Left", 0, "", false);
    RecordingProcess owner;
    ScopedProcess process(owner, "LeftOver", block, false);
    StderrMessages console;
    OSUtil::PrintNotTerminatedProcesses();
    std::string text = console.Text();
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "E R R O R: Kernora Process not terminated -> LeftOver    pid=0x%08x (block=0x%08x)\n",
                  static_cast<uint32_t>(process.pid), static_cast<uint32_t>(block));
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(text.find("MainThread"), std::string::npos);
    OSUtil::KillBlock(block);
}

TEST(ProcessListingTest, GetNameFromPidAnswersNameOrNoProcessName)
{
    EXPECT_EQ(runCommand(&OS_GetNameFromPID, "(0x88888888)"),
              std::vector<std::string>{"PID: 0x88888888 Name: MainThread"});
    EXPECT_EQ(runCommand(&OS_GetNameFromPID, "(0xabc0001)"),
              std::vector<std::string>{"PID: 0xabc0001 Name: NoProcessName"});
    EXPECT_TRUE(runCommand(&OS_GetNameFromPID, "", 1).empty());
}

TEST(ProcessListingTest, GetPidFromNameHuntsTheName)
{
    EXPECT_EQ(runCommand(&OS_GetPIDFromName, "(MainThread)"),
              std::vector<std::string>{"PID: 0x88888888 Name: MainThread"});
    EXPECT_EQ(runCommand(&OS_GetPIDFromName, "(Nobody)"), std::vector<std::string>{"PID not found"});
}

TEST(ProcessListingTest, IsDebuggerConnectedAnswersZeroOrOne)
{
    EXPECT_EQ(runCommand(&OS_IsDebuggerConnected, ""),
              std::vector<std::string>{OSUtil::IsDebuggerConnected() ? "1" : "0"});
}

TEST(ProcessListingTest, ProcessTableListsEveryProcessWithItsThreadId)
{
    RecordingProcess owner;
    ScopedProcess process(owner, "Tabled", 0, false);
    std::vector<std::string> lines = runCommand(&OS_ProcessTable, "");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "PID - ThreadId - Name");
    EXPECT_EQ(lines.back(), "Total " + std::to_string(lines.size() - 2) + " processes");
    EXPECT_EQ(static_cast<int>(lines.size() - 2), OSUtil::GetProcessCount());
    char pid[16];
    std::snprintf(pid, sizeof pid, "0x%x - ", static_cast<uint32_t>(process.pid));
    bool found = false;
    for (const std::string& line : lines)
        if (line.rfind(pid, 0) == 0 && line.size() > 9 && line.substr(line.size() - 9) == " - Tabled")
            found = std::stol(line.substr(std::string(pid).size())) > 0;
    EXPECT_TRUE(found);
}

TEST(ProcessListingTest, DebugCommandsAreRegisteredTraceFunctions)
{
    const char* usages[] = {"OS_GetNameFromPID( integer pid )", "OS_GetPIDFromName( string name )",
                            "OS_IsDebuggerConnected()", "OS_ProcessTable()   -  list of all process names/IDs"};
    std::vector<TraceFunction*> functions = TraceRegistry::instance().getFunctions();
    for (const char* usage : usages)
    {
        auto registered = std::find_if(functions.begin(), functions.end(),
                                       [usage](TraceFunction* function) { return std::string(function->getUsage()) == usage; });
        ASSERT_NE(registered, functions.end()) << usage;
    }
    auto nameFromPid = std::find_if(functions.begin(), functions.end(), [](TraceFunction* function) {
        return std::string(function->getUsage()) == "OS_GetNameFromPID( integer pid )";
    });
    forcedLines().clear();
    SetTraceForcedReceiver(&recordForcedLine);
    StringTokenizer tokens("(0x88888888)", " (),", 0);
    EXPECT_EQ((*nameFromPid)->call(tokens), 0);
    SetTraceForcedReceiver(nullptr);
    EXPECT_EQ(forcedLines(), std::vector<std::string>{"PID: 0x88888888 Name: MainThread"});
}
