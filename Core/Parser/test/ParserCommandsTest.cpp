#include "FileSystemForcedLines.h"
#include "MemoryProbe.h"
#include "ParserTestSupport.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceOS.h"
#include "TraceRegistry.h"
#include "TraceScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The Parser's own commands, asked as a command unit would (with the occupancy check).
class ParserCommandsTest : public ParserFixture
{
protected:
    ParserCommandsTest()
    {
        Register({{"MNEM [<in:int>]", 3, "ParserTestOwner", nullptr, 0x2}});
        FinishStart();
    }

    std::string Command(const std::string& line, int32_t cuId = 7) { return Ask(line, cuId, true); }

    // Runs the shell function whose usage text begins with name; answers its forced trace lines.
    std::vector<std::string> Shell(const std::string& name, const std::string& arguments)
    {
        const TraceFunction* function = nullptr;
        for (TraceFunction* candidate : TraceRegistry::instance().getFunctions())
            if (std::string(candidate->getUsage()).rfind(name, 0) == 0)
                function = candidate;
        EXPECT_NE(function, nullptr) << name;
        FileSystemForcedLines lines;
        if (function != nullptr)
            RunInParserBlock(block, [&] {
                StringTokenizer tokens(arguments, " (),");
                EXPECT_EQ(function->call(tokens), TraceFunction::SUCCESS);
            });
        return lines.Get();
    }
};

TEST_F(ParserCommandsTest, SettingsAndLookups)
{
    const struct
    {
        const char* line;
        const char* answer;
    } steps[] = {
        {"~DEB 1", "RA 00000 ~DEB 1,0"},
        {"~DEB 1", "RA 00000 ~DEB 1,1"},
        {"~DEB 1", "RA 00000 ~DEB 1,1"},
        {"~DEB 0", "RA 00000 ~DEB 0,0"},
        {"~PARSER:SYNTAX 'OCPY?'", "RA 00000 ~PARSER:SYNTAX \"OCPY?\",\"OCPY? <out:int>\""},
        {"~PARSER:SYNTAX 'mnem'", "RA 00000 ~PARSER:SYNTAX \"mnem\",\"MNEM [<in:int>]\""},
        {"~PARSER:SYNTAX 'NOPE'", "RA 00000 ~PARSER:SYNTAX \"NOPE\",\"<unknown keyword>\""},
        {"~PARSER:RANGE 'Int_0_1'", "RA 00000 ~PARSER:RANGE \"Int_0_1\",\"<not implemented yet>\""},
        {"~PARSER:EXCEPTION 3", "RA 00000 ~PARSER:EXCEPTION 3"},
        {"~PARSER:ERROR?", "RA 00000 ~PARSER:ERROR \"\""},
        {"ROCP?", "RA 00000 ROCP 0"},
        {"ROCP 1", "RA 00000 ROCP 1"},
        {"ROCP?", "RA 00000 ROCP 1"},
        {"ROCP 2", "RE 00502 ROCP 2"},
        {"~HEX", "RA 00000 ~HEX"},
        {"ROCP?", "RA 00000 ROCP 0x00000001"},
        {"~DEC", "RA 00000 ~DEC"},
        {"XYZ", "RE 00503 XYZ"},
        {"~PARSER:VERBOSE 1", "RA 00000 ~PARSER:VERBOSE 1"},
        {"XYZ", "RE 00503 XYZ // PASR: FAILED CommandTable:  UNKNOWN COMMAND! 'XYZ' !!!"},
        {"~PARSER:VERBOSE 0", "RA 00000 ~PARSER:VERBOSE 0"},
        {"XYZ", "RE 00503 XYZ"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Command(step.line), step.answer) << step.line;
}

TEST_F(ParserCommandsTest, OccupancyCommands)
{
    const struct
    {
        const char* line;
        int32_t cuId;
        const char* answer;
    } steps[] = {
        {"OCPY 2", 7, "RA 00000 OCPY 2"},
        {"MNEM 1", 8, "RE 00504 MNEM 1"},
        {"OCPY 3", 8, "RE 00505 OCPY 3"},
        {"OCPY?", 7, "RA 00000 OCPY 2"},
        {"OCPY?", 8, "RA 00000 OCPY 0"},
        {"OCPY 0x100", 8, "RA 00000 OCPY 256"},
        {"AOCP?", 9, "RA 00000 AOCP 258"},
        {"RLSE 2", 8, "RE 00505 RLSE 2"},
        {"~PARSER:VERBOSE 1", 8, "RA 00000 ~PARSER:VERBOSE 1"},
        {"OCPY 2", 8, "RE 00505 OCPY 2 // OCPY 2 -failed-"},
        {"RLSE 2", 8, "RE 00505 RLSE 2 // RLSE 2 failed"},
        {"RLSE 2", 7, "RA 00000 RLSE 2"},
        {"MNEM 1", 8, "RA 00000 MNEM "},
        {"AOCP?", 9, "RA 00000 AOCP 256"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Command(step.line, step.cuId), step.answer) << step.line << " from " << step.cuId;
}

TEST_F(ParserCommandsTest, MemoryCommands)
{
    EXPECT_EQ(Command("~PARSER:VERBOSE 1"), "RA 00000 ~PARSER:VERBOSE 1");
    EXPECT_EQ(Command("~PARSER:CHECKMEM 1000"), "RA 00000 ~PARSER:CHECKMEM 1000,1");
    EXPECT_EQ(Command("~PARSER:CHECKMEM 900000000"), "RA 00000 ~PARSER:CHECKMEM 900000000,1");
    EXPECT_EQ(Command("~PARSER:CHECKMEM -5"), "RE 00000 ~PARSER:CHECKMEM -5,1 // PASR: exec PARSER:CHECKMEM -5 FAILED");
    EXPECT_EQ(Command("~PARSER:WASTEMEM 64"), "RA 00000 ~PARSER:WASTEMEM 64");
    EXPECT_EQ(Command("~PARSER:WASTEMEM 0"), "RA 00000 ~PARSER:WASTEMEM 0");
    EXPECT_EQ(Command("~PARSER:WASTEMEM -1"), "RE 00000 ~PARSER:WASTEMEM -1 // PASR: exec PARSER:WASTEMEM -1 FAILED");

    EXPECT_EQ(MemoryProbe::largestBlockMiB(3 * MemoryProbe::MIB + 5), 3u);
    EXPECT_EQ(MemoryProbe::largestBlockMiB(MemoryProbe::MIB - 1), 0u);
}

// The blocks that the probe below tried, and the largest one that fits.
std::vector<size_t> triedBlocks;
size_t fittingBytes = 0;
bool fitsUpTo(size_t size)
{
    triedBlocks.push_back(size);
    return size <= fittingBytes;
}

TEST(MemoryProbeTest, TheProbeOfALargeMemoryTriesAFewBlocksAndFindsTheLargest)
{
    constexpr uint64_t MIB = MemoryProbe::MIB;
    struct Case
    {
        uint64_t limit;
        size_t fitting;
        uint64_t largest;
    };
    const Case cases[] = {
        {64 * 1024 * MIB, 5000 * MIB + 7, 5000}, {64 * 1024 * MIB, 64 * 1024 * MIB, 64 * 1024},
        {64 * 1024 * MIB, MIB - 1, 0},           {64 * 1024 * MIB, MIB, 1},
        {3 * MIB + 5, 100 * MIB, 3},             {MIB - 1, 100 * MIB, 0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.fitting);
        triedBlocks.clear();
        fittingBytes = each.fitting;
        EXPECT_EQ(each.largest, MemoryProbe::largestBlockMiB(each.limit, &fitsUpTo));
        // 64 GiB are 2^16 MiB: seventeen halvings at most.
        EXPECT_LE(triedBlocks.size(), 17u);
    }
}

TEST_F(ParserCommandsTest, AllocatedSignalsAreDeletedByTheNextCall)
{
    TraceOS::SetSwitch(true);
    const int32_t before = TraceOS::GetLiveCount(InstructionSignal::classId());
    for (const char* refused : {"~PARSER:ALLOCSIG 0", "~PARSER:ALLOCSIG 10001", "~PARSER:ALLOCSIG -3"})
        EXPECT_EQ(Command(refused).rfind("RE 00502 ", 0), 0u) << refused;
    EXPECT_EQ(TraceOS::GetLiveCount(InstructionSignal::classId()), before);
    EXPECT_EQ(Command("~PARSER:ALLOCSIG 10"), "RA 00000 ~PARSER:ALLOCSIG 10");
    EXPECT_EQ(TraceOS::GetLiveCount(InstructionSignal::classId()), before + 10);
    // The second call deletes them, whatever its number.
    EXPECT_EQ(Command("~PARSER:ALLOCSIG 0"), "RA 00000 ~PARSER:ALLOCSIG 0");
    EXPECT_EQ(TraceOS::GetLiveCount(InstructionSignal::classId()), before);
    TraceOS::SetSwitch(false);
}

TEST_F(ParserCommandsTest, TestPanicsAreTracedAndRefusedAndTheAssertionTestRuns)
{
    FileSystemForcedLines lines;
    const struct
    {
        const char* line;
        const char* answer;
        const char* traced;
    } cases[] = {
        {"~PARSER:PANIC", "RE 00502 ~PARSER:PANIC ", "Example of Panic message. Panic forced by user instruction."},
        {"~PARSER:PANIC 'boom'", "RE 00502 ~PARSER:PANIC \"boom\"", "boom"},
        {"~PARSER:PANIC 'elsewhere',1", "RE 00502 ~PARSER:PANIC \"elsewhere\",1", "elsewhere"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(Command(each.line), each.answer);
        const std::vector<std::string> traced = lines.Get();
        EXPECT_NE(std::find(traced.begin(), traced.end(), each.traced), traced.end());
    }
    EXPECT_EQ(Command("~PARSER:ASSERTION 1"), "RA 00000 ~PARSER:ASSERTION 1");
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

TEST_F(ParserCommandsTest, ErrorEndsTheProgramWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Command("~PARSER:ERROR 7"), testing::ExitedWithCode(7), "");
}

TEST_F(ParserCommandsTest, CommandTableListing)
{
    const std::vector<std::string> all = Shell("Parser_CommandTable", "");
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0].rfind("AOCP? <out:int>", 0), 0u);
    EXPECT_NE(all[0].find("Parser"), std::string::npos);
    EXPECT_EQ(Shell("Parser_CommandTable", "(\"OCPY\")").size(), 2u);
    EXPECT_TRUE(Shell("Parser_CommandTable", "(\"~\")").empty());
    const std::vector<std::string> hidden = Shell("Parser_CommandTable", "(\"~\",\"~\")");
    ASSERT_EQ(hidden.size(), 14u);
    EXPECT_EQ(hidden[0].rfind("~DEB ", 0), 0u);
    EXPECT_EQ(Shell("Parser_CommandTable", "(\"\",\"~\")").size(), 21u);
}

TEST_F(ParserCommandsTest, RangeTableAndWasteTime)
{
    const std::vector<std::string> ranges = Shell("Parser_RangeTable", "");
    ASSERT_GT(ranges.size(), 4u);
    EXPECT_EQ(ranges.front(), "RTAB: ------------------------------------------------------------------");
    EXPECT_EQ(ranges[1].rfind("RangeEntry: name:int ", 0), 0u) << ranges[1];
    EXPECT_EQ(ranges.back(), ranges.front());

    const std::vector<std::string> refused{"OS_WasteTime: priority must be <=31"};
    EXPECT_EQ(Shell("OS_WasteTime", "(32, 5)"), refused);
    const std::vector<std::string> wasted{"start DebugWasteTimeProcess", "terminated DebugWasteTimeProcess"};
    EXPECT_EQ(Shell("OS_WasteTime", "(3, 5)"), wasted);
}
}  // namespace

namespace
{
TEST_F(ParserCommandsTest, ArgumentListingWhenItsCategoryIsOn)
{
    RunInParserBlock(block, [] {
        for (const char* name : {"ParserParams", "ParserSigInstructionIn"})
            TraceRegistry::instance().findScope(name)->updateMask(0, TraceScope::BLOCK);
    });
    FileSystemForcedLines lines;
    EXPECT_EQ(Command("~PARSER:SYNTAX 'MNEM'"), "RA 00000 ~PARSER:SYNTAX \"MNEM\",\"MNEM [<in:int>]\"");
    const std::vector<std::string> expected{
        "PASR: ---- ParList: ---------------------------",
        "PASR: ----   typ opt  val------------------",
        "PASR: ----   str       MNEM",
        "PASR: ----   str       -",
        "PASR: ---- ------------------------------------",
    };
    EXPECT_EQ(lines.Get(), expected);
    RunInParserBlock(block, [] {
        for (const char* name : {"ParserParams", "ParserSigInstructionIn"})
            TraceRegistry::instance().findScope(name)->updateMask(TraceScope::BLOCK, 0);
    });
}
}  // namespace
