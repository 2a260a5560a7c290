#include "TraceShell.h"

#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "StderrMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Run
{
    std::vector<std::string> argv;
    std::string processName;
    int32_t block = 0;
};
std::vector<Run> runs;
int answer = 0;

int recordingCommand(int argc, char** argv)
{
    Run run;
    for (int i = 0; i < argc; ++i)
        run.argv.push_back(argv[i]);
    EXPECT_EQ(nullptr, argv[argc]);
    run.processName = OSUtil::GetProcessName(-1);
    run.block = OSUtil::GetCurrentBlock();
    runs.push_back(run);
    return answer;
}

int otherCommand(int, char**)
{
    return 99;
}

// The listing lines of this test's commands; other parts of the program may have registered more.
std::vector<std::string> listedTestCommands(StderrMessages& console)
{
    TraceShell::PrintCommands();
    std::vector<std::string> lines;
    for (const std::string& line : console.Take())
    {
        // " %20s ...": the name right-aligned in the columns 1 to 20.
        std::string name = line.substr(1, 20);
        name.erase(0, name.find_first_not_of(' '));
        if (name == "step" || name == "step?" || name == "stepcfg")
            lines.push_back(line);
    }
    return lines;
}

class TraceShellTest : public testing::Test
{
protected:
    void SetUp() override
    {
        runs.clear();
        answer = 5;
        TraceShell::SetShellBlock(0);
        TraceShell::SetDonePoll(1);
        TraceShell::RegisterCommand("stepcfg", "stepcfg <cmdNo>", "configure a step", recordingCommand);
    }
    void TearDown() override
    {
        TraceShell::SetDonePoll(TraceShell::DONE_POLL_MS);
        for (const char* name : {"stepcfg", "step", "step?"})
            TraceShell::UnregisterCommand(name);
    }
};
} // namespace

TEST_F(TraceShellTest, CommandRunsInItsOwnProcess)
{
    answer = 7;
    StderrMessages console;
    EXPECT_EQ(7, TraceShell::Execute("stepcfg 1"));
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ((std::vector<std::string>{"stepcfg", "1"}), runs[0].argv);
    EXPECT_EQ("CmdHandler", runs[0].processName);
    EXPECT_EQ(OSUtil::GetCurrentBlock(), runs[0].block);
    EXPECT_EQ("", console.Text());
    // The command's process is gone once Execute has answered.
    EXPECT_TRUE(WaitUntil([] {
        int32_t pid = -1;
        return !OSUtil::Hunt("CmdHandler", 0, &pid, nullptr);
    }));
}

TEST_F(TraceShellTest, WordsAreSplitAtBlanksAndTabs)
{
    EXPECT_EQ(5, TraceShell::Execute("  stepcfg\t 1  two\t"));
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ((std::vector<std::string>{"stepcfg", "1", "two"}), runs[0].argv);
    // The line ends at its first zero byte.
    EXPECT_EQ(5, TraceShell::Execute(std::string("stepcfg\0 2", 10).c_str()));
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(std::vector<std::string>{"stepcfg"}, runs[1].argv);
}

TEST_F(TraceShellTest, UnknownCommandsAnswer20)
{
    const struct
    {
        const char* line;
        const char* message;
    } cases[] = {
        {"", "ERROR: TraceShell - unknown command ''\n"},
        {"   ", "ERROR: TraceShell - unknown command '   '\n"},
        {"nosuch a b", "ERROR: TraceShell - unknown command 'nosuch a b'\n"},
        {"StepCfg 1", "ERROR: TraceShell - unknown command 'StepCfg 1'\n"},
    };
    StderrMessages console;
    for (const auto& c : cases)
    {
        EXPECT_EQ(20, TraceShell::Execute(c.line)) << c.line;
        EXPECT_EQ(c.message, console.Text());
    }
    EXPECT_EQ(20, TraceShell::Execute(nullptr));
    EXPECT_EQ("ERROR: TraceShell - unknown command ''\n", console.Text());
    EXPECT_TRUE(runs.empty());
}

TEST_F(TraceShellTest, LinesBeyondTheLimitsAreRefused)
{
    std::string hundredWords = "stepcfg";
    for (int i = 1; i < 100; ++i)
        hundredWords += " " + std::to_string(i);
    const std::string longestWord(99, 'w');
    StderrMessages console;
    EXPECT_EQ(5, TraceShell::Execute(hundredWords.c_str()));
    EXPECT_EQ(5, TraceShell::Execute(("stepcfg " + longestWord).c_str()));
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(100u, runs[0].argv.size());
    EXPECT_EQ(longestWord, runs[1].argv[1]);
    EXPECT_EQ("", console.Text());

    const struct
    {
        std::string line;
        const char* message;
    } refused[] = {
        {hundredWords + " 100", "ERROR: TraceShell - command line refused: more than 100 words\n"},
        {"stepcfg " + longestWord + "w",
         "ERROR: TraceShell - command line refused: word 2 longer than 99 characters\n"},
        {"stepcfg " + std::string(100000, 'x'),
         "ERROR: TraceShell - command line refused: word 2 longer than 99 characters\n"},
        {std::string(100000, 'x'), "ERROR: TraceShell - command line refused: word 1 longer than 99 characters\n"},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(20, TraceShell::Execute(c.line.c_str()));
        EXPECT_EQ(c.message, console.Text());
    }
    EXPECT_EQ(2u, runs.size());
}

TEST_F(TraceShellTest, HugeUnknownLineIsCutOnTheConsole)
{
    StderrMessages console;
    const std::string line = "nosuch" + std::string(100000, ' ');
    EXPECT_EQ(20, TraceShell::Execute(line.c_str()));
    std::string text = console.Text();
    const std::string format = "ERROR: TraceShell - unknown command '%s'\n";
    EXPECT_EQ(format.size() + 999, text.size());
    EXPECT_EQ(0u, text.rfind("ERROR: TraceShell - unknown command 'nosuch  ", 0));
}

TEST_F(TraceShellTest, RegistrationReplacesAndRemoves)
{
    TraceShell::RegisterCommand("stepcfg", "other usage", "other help", otherCommand);
    EXPECT_EQ(99, TraceShell::Execute("stepcfg"));
    StderrMessages console;
    EXPECT_EQ(std::vector<std::string>{"              stepcfg other usage - other help\n"},
              listedTestCommands(console));
    TraceShell::RegisterCommand("stepcfg", "u", "h", nullptr);
    EXPECT_EQ(20, TraceShell::Execute("stepcfg"));
    TraceShell::RegisterCommand("step", "step", "one step", otherCommand);
    TraceShell::UnregisterCommand("step");
    EXPECT_EQ(20, TraceShell::Execute("step"));
    EXPECT_TRUE(runs.empty());
}

TEST_F(TraceShellTest, CommandsAreListedInByteOrder)
{
    TraceShell::UnregisterCommand("stepcfg");
    TraceShell::RegisterCommand("step?", "step?", "show the step", otherCommand);
    TraceShell::RegisterCommand("stepcfg", "stepcfg <cmdNo>", "configure a step", otherCommand);
    TraceShell::RegisterCommand("step", "step", "one step", otherCommand);
    StderrMessages console;
    EXPECT_EQ((std::vector<std::string>{"                 step step - one step\n",
                                        "                step? step? - show the step\n",
                                        "              stepcfg stepcfg <cmdNo> - configure a step\n"}),
              listedTestCommands(console));
}

TEST_F(TraceShellTest, ShellBlockWithoutProcessesFallsBackToTheCallersBlock)
{
    int32_t emptyBlock = OSUtil::CreateBlock("ShellTestBlock", 0, "", false);
    TraceShell::SetShellBlock(emptyBlock);
    EXPECT_EQ(emptyBlock, TraceShell::GetShellBlock());
    EXPECT_EQ(5, TraceShell::Execute("stepcfg"));
    EXPECT_EQ(0, TraceShell::GetShellBlock());
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(OSUtil::GetCurrentBlock(), runs[0].block);
    OSUtil::KillBlock(emptyBlock);
    TraceShell::SetShellBlockToCurrent();
    EXPECT_EQ(OSUtil::GetCurrentBlock(), TraceShell::GetShellBlock());
}

TEST_F(TraceShellTest, CommandRunsInTheShellBlock)
{
    int32_t block = OSUtil::CreateBlock("ShellBlock", 0, "", false);
    std::atomic<bool> release{false};
    {
        FunctionProcess resident("ShellResident", [&] { WaitUntil([&] { return release.load(); }); }, block);
        ASSERT_EQ(block, OSUtil::GetBlockOfPid(resident.Pid()));
        TraceShell::SetShellBlock(block);
        EXPECT_EQ(5, TraceShell::Execute("stepcfg"));
        ASSERT_EQ(1u, runs.size());
        EXPECT_EQ(block, runs[0].block);
        EXPECT_EQ(block, TraceShell::GetShellBlock());
        release = true;
    }
    OSUtil::KillBlock(block);
}
