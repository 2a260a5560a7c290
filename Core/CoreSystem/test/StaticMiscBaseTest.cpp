#include "AliveProcess.h"
#include "Assertion.h"
#include "GPFunctionSignal.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "StaticMiscBase.h"
#include "StaticCoreTestSupport.h"
#include "OSUtilClock.h"
#include "OSUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A misc base in a block of its own, taken through the INIT phases up to the one a test asks for.
class StaticMiscBaseTest : public ::testing::Test
{
protected:
    StaticMiscBaseTest() : block(OSUtil::CreateBlock("MiscTestBlock", 0, "", true)) {}
    ~StaticMiscBaseTest() override
    {
        // Ended before it goes, as its core ends it.
        if (misc)
        {
            EXPECT_TRUE(OSUtil::KillProcess(misc->GetPid(), OSUtil::WAIT_INFINITE));
        }
        misc.reset();
        if (initSignal != nullptr)
            initSignal->free();
        OSUtil::KillBlock(block);
    }

    // Builds and starts the misc base and runs the INIT phases 1 to last (none for 0).
    void Start(int32_t last)
    {
        RunInBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            misc = std::make_unique<StaticMiscBase>();
            AppProcess::SetInitSignal(nullptr);
            misc->Start();
            for (int32_t phase = 1; phase <= last; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void Send(SigBase* signal) { OSUtil::Send(signal, misc->GetPid()); }
    std::string ListPath() const { return server.root.Host("FLASH/System/AssertionList.txt"); }

    TraceServerFixture server;
    PanicRecorder panics;
    StaticCoreTestHooks hooks;
    int32_t block;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<StaticMiscBase> misc;
};

std::vector<std::string> Numbered(int first, int last)
{
    std::vector<std::string> lines;
    for (int number = first; number <= last; ++number)
        lines.push_back("report " + std::to_string(number));
    return lines;
}
}  // namespace

TEST_F(StaticMiscBaseTest, AssertionListKeepsTheNewestFifteenReports)
{
    Start(2);
    const struct
    {
        int before;  // reports in the list before; -1: no list
        std::vector<std::string> after;
    } cases[] = {
        {-1, {"new"}},
        {0, {"new"}},
        {14, [] { auto lines = Numbered(1, 14); lines.push_back("new"); return lines; }()},
        {15, [] { auto lines = Numbered(2, 15); lines.push_back("new"); return lines; }()},
        {20, [] { auto lines = Numbered(7, 20); lines.push_back("new"); return lines; }()},
    };
    FakeDiagBuffer* record = StaticCoreTestHooks::Buffer("ASRT");
    ASSERT_NE(nullptr, record);
    size_t reports = 0;
    for (const auto& each : cases)
    {
        std::filesystem::remove(ListPath());
        if (each.before >= 0)
        {
            std::string text;
            for (const std::string& line : Numbered(1, each.before))
                text += line + "\n";
            server.root.Write("FLASH/System/AssertionList.txt", text);
        }
        Send(new GPInfoSignal(0, 0, "new\n"));
        // The buffer entry is the last step of a report.
        ++reports;
        ASSERT_TRUE(WaitUntil([&] { return record->Entries().size() == reports; })) << each.before;
        EXPECT_EQ(each.after, FileLines(ListPath())) << each.before;
        EXPECT_FALSE(std::filesystem::exists(server.root.Host("FLASH/System/AssertionList.txt.tmp")));
    }
    EXPECT_EQ(std::vector<std::string>(5, "new\n"), record->Entries());
}

// The new list is written beside the old one and replaces it only when it is whole: a list that cannot
// be written (here its temporary file's name is taken by a folder) leaves the old history as it was.
TEST_F(StaticMiscBaseTest, AListThatCannotBeWrittenLeavesTheOldListWhole)
{
    Start(2);
    FakeDiagBuffer* record = StaticCoreTestHooks::Buffer("ASRT");
    ASSERT_NE(nullptr, record);
    server.root.Write("FLASH/System/AssertionList.txt", "report 1\nreport 2\n");
    std::filesystem::create_directories(server.root.Host("FLASH/System/AssertionList.txt.tmp"));
    Send(new GPInfoSignal(0, 0, "new\n"));
    ASSERT_TRUE(WaitUntil([&] { return record->Entries().size() == 1; }));
    EXPECT_EQ((std::vector<std::string>{"report 1", "report 2"}), FileLines(ListPath()));
}

TEST_F(StaticMiscBaseTest, ClockChangesOfMoreThanTenSecondsAreRecorded)
{
    // Before INIT phase 2 there is no record, and the clock is set all the same.
    Start(1);
    const int64_t base = 1800000000;
    OSUtil::SetTime(base);
    Send(new GPFunctionSignal(StaticMiscBase::FUNCTION_CLOCK_CHANGE, static_cast<int32_t>(base + 100), 0, ""));
    EXPECT_TRUE(WaitUntil([&] { return std::llabs(OSUtil::GetTime() - (base + 100)) <= 1; }));
    EXPECT_EQ(nullptr, StaticCoreTestHooks::Buffer("DCHG"));

    RunInBlock(block, [&] { runInitPhase(2, initSignal); });
    FakeDiagBuffer* record = StaticCoreTestHooks::Buffer("DCHG");
    ASSERT_NE(nullptr, record);
    const struct
    {
        int change;
        bool recorded;
    } cases[] = {{10, false}, {11, true}, {-10, false}, {-11, true}, {0, false}};
    int64_t now = 0;
    size_t entries = 0;
    for (const auto& each : cases)
    {
        OSUtil::SetTime(base);
        now = OSUtil::GetTime();
        const int64_t target = now + each.change;
        Send(new GPFunctionSignal(StaticMiscBase::FUNCTION_CLOCK_CHANGE, static_cast<int32_t>(target), 0, ""));
        EXPECT_TRUE(WaitUntil([&] { return std::llabs(OSUtil::GetTime() - target) <= 1; })) << each.change;
        if (each.recorded)
            ++entries;
        ASSERT_TRUE(WaitUntil([&] { return record->Entries().size() == entries; })) << each.change;
        // The misc base reads the clock a moment later, which may have moved on by a second.
        if (each.recorded)
        {
            EXPECT_THAT(record->Entries().back(),
                        ::testing::AnyOf(std::to_string(now) + ", " + std::to_string(target),
                                         std::to_string(now + 1) + ", " + std::to_string(target)))
                << each.change;
        }
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(StaticMiscBaseTest, AnyOtherFunctionPanics)
{
    Start(0);
    const int64_t before = OSUtil::GetTime();
    Send(new GPFunctionSignal(3, static_cast<int32_t>(before + 1000), 0, ""));
    ASSERT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
    EXPECT_EQ(std::vector<std::string>{"Unexpected function"}, panics.Texts());
    EXPECT_LT(OSUtil::GetTime(), before + 100);
}

TEST(AliveProcess, LowBlinksEveryPeriodHighOnEveryFifthRound)
{
    // Periods of the firmware's 200 ms and 2500 ms, shortened for the test.
    constexpr int32_t lowPeriodMs = 20;
    constexpr int32_t highPeriodMs = 400;
    TraceServerFixture server;
    IndicatorRecorder indicators;
    const int32_t block = OSUtil::CreateBlock("AliveTestBlock", 0, "", true);
    std::unique_ptr<AliveProcess> low;
    RunInBlock(block, [&] { low = std::make_unique<AliveProcess>("AliveLow", AliveProcess::LOW_PRIORITY, lowPeriodMs); });
    low->Start();
    ASSERT_TRUE(WaitUntil([] { return IndicatorRecorder::PostsOf(HostIndicator::LED3).size() >= 3; }));
    ASSERT_TRUE(OSUtil::KillProcess(low->GetPid(), OSUtil::WAIT_INFINITE));
    low.reset();
    const std::vector<int32_t> posts = IndicatorRecorder::PostsOf(HostIndicator::LED3);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), std::vector<int32_t>(posts.begin(), posts.begin() + 3));

    const size_t lowPosts = posts.size();
    std::unique_ptr<AliveProcess> high;
    RunInBlock(block, [&] { high = std::make_unique<AliveProcess>("AliveHigh", AliveProcess::HIGH_PRIORITY, highPeriodMs); });
    const uint8_t before = AliveProcess::GetRounds();
    high->Start();
    // The first switch comes with the fifth round, four fifths of the period after the first one.
    ASSERT_TRUE(WaitUntil([&] { return IndicatorRecorder::PostsOf(HostIndicator::LED3).size() > lowPosts; }));
    const uint8_t rounds = AliveProcess::GetRounds();
    EXPECT_EQ(0, rounds % AliveProcess::HIGH_ROUNDS);
    EXPECT_EQ(before + 5, rounds);
    EXPECT_TRUE(high->IsLit());
    ASSERT_TRUE(OSUtil::KillProcess(high->GetPid(), OSUtil::WAIT_INFINITE));
    high.reset();
    OSUtil::KillBlock(block);
}

TEST(StaticMiscBaseLan, NetworkSettingsAnswerFixedValues)
{
    EXPECT_EQ("255.255.255.255", LanGetIpAddress());
    EXPECT_EQ("255.255.255.255", LanGetSubnetMask());
    EXPECT_EQ("255.255.255.255", LanGetGateway());
    EXPECT_EQ("", LanGetName());
    EXPECT_EQ("000000000000", LanGetMacAddress());
    EXPECT_TRUE(LanSetIpAddress("10.0.0.1"));
    EXPECT_TRUE(LanSetSubnetMask("garbage"));
    EXPECT_TRUE(LanSetGateway(""));
    EXPECT_TRUE(LanSetName("name"));
    EXPECT_EQ("255.255.255.255", LanGetIpAddress());
}
