#include "Assertion.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "RunnableObject.h"
#include "StaticCoreBase.h"
#include "StaticCoreTestSupport.h"
#include "StderrMessages.h"
#include "TraceShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A parser that answers every instruction: "BAD" is refused with 502, "SILENT" is never answered, every
// other line is accepted with its text echoed.
class FakeParser : public RunnableObject
{
public:
    explicit FakeParser(int32_t block) { pid = OSUtil::CreateProcess(this, "Parser", 8000, 20, block, 0); }
    ~FakeParser() override { EXPECT_TRUE(OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE)); }
    void Run() { OSUtil::StartProcess(pid); }

    void sigHandler(SigBase* signal) override
    {
        auto* instruction = signalCast<InstructionSignal>(signal);
        if (instruction == nullptr || instruction->getInstruction() == "SILENT")
        {
            signal->free();
            return;
        }
        cuId = instruction->getCuId();
        occupyCheck = instruction->getOccupyCheck();
        const bool bad = instruction->getInstruction() == "BAD";
        instruction->setAccepted(bad ? 0 : 1);
        instruction->setReplyCode(bad ? 502 : 0);
        instruction->setReplyText("got " + instruction->getInstruction());
        OSUtil::Send(instruction, instruction->getSender());
    }

    int32_t pid;
    std::atomic<int32_t> cuId{0};
    std::atomic<int> occupyCheck{0};
};

class ParseCommandTest : public ::testing::Test
{
protected:
    ParseCommandTest()
        : block(OSUtil::CreateBlock("ParseTestBlock", 0, "", true)),
          otherBlock(OSUtil::CreateBlock("OtherTestBlock", 0, "", true)),
          parser(block)
    {
        parser.Run();
    }
    ~ParseCommandTest() override
    {
        OSUtil::KillBlock(block);
        OSUtil::KillBlock(otherBlock);
    }

    // What "parse" with the words prints, run in a process of the block.
    std::string Parse(std::vector<std::string> words, int32_t inBlock = 0)
    {
        words.insert(words.begin(), "parse");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        int result = -1;
        StderrMessages console;
        RunInBlock(inBlock != 0 ? inBlock : block, [&] { result = CmdParse(static_cast<int>(argv.size()), argv.data()); });
        EXPECT_EQ(0, result);
        std::string printed;
        // Only the console lines of the command, not the trace output's.
        for (const std::string& message : console.Take())
            if (message.rfind("R", 0) == 0 || message.rfind("parse", 0) == 0)
                printed += message;
        return printed;
    }

    TraceServerFixture server;
    int32_t block;
    int32_t otherBlock;
    FakeParser parser;
};
}  // namespace

TEST_F(ParseCommandTest, AnswersOfTheParserArePrinted)
{
    const struct
    {
        std::vector<std::string> words;
        const char* printed;
    } cases[] = {
        {{"PPMP:DIVO", "0.0"}, "RA0000 got PPMP:DIVO 0.0\n"},
        {{"BAD"}, "RE0502 got BAD\n"},
        {{"LAN:NAME", "''x y''"}, "RA0000 got LAN:NAME \"x y\"\n"},
        {{"0"}, "parse - timeout switched off!\n"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.printed, Parse(each.words)) << each.printed;
    EXPECT_EQ(InstructionSignal::SHELL_CU_ID, parser.cuId);
    EXPECT_EQ(1, parser.occupyCheck);
    EXPECT_EQ("parse - no Parser in block\n", Parse({"PPMP:DIVO", "0.0"}, otherBlock));
}

TEST_F(ParseCommandTest, TimeOutOfFiveSecondsCanBeSwitchedOnAndOff)
{
    // The 5 s of the firmware, shortened for the test; the command's text stays.
    constexpr int32_t timeoutMs = 150;
    StaticCoreBase::SetParseTimeoutLength(timeoutMs);
    EXPECT_EQ("parse - timeout switched on (5 sec)!\n", Parse({"1"}));
    const uint64_t start = OSUtil::GetMsTicks64();
    EXPECT_EQ("RE timeout\n", Parse({"SILENT"}));
    EXPECT_GE(OSUtil::GetMsTicks64() - start, static_cast<uint64_t>(timeoutMs));
    EXPECT_EQ("parse - timeout switched off!\n", Parse({"0"}));
    EXPECT_EQ("RA0000 got X\n", Parse({"X"}));
    StaticCoreBase::SetParseTimeoutLength(StaticCoreBase::PARSE_TIMEOUT_MS);
}

// The command as the debug shell runs it once the platform is started.
TEST_F(ParseCommandTest, ShellRunsParseInTheShellBlock)
{
    RunInBlock(otherBlock, [] { StaticCoreBase::startPlatform(); });
    TraceShell::SetShellBlock(block);
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("parse PPMP:DIVO 0.0"));
    EXPECT_NE(std::string::npos, console.Text().find("RA0000 got PPMP:DIVO 0.0\n"));
    TraceShell::SetShellBlock(0);
    RunInBlock(otherBlock, [] { StaticCoreBase::stopPlatform(); });
    setAssertionHandler(nullptr);
    setPanicHandler(nullptr);
}
