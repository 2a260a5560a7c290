#include "AsyncTraceLines.h"
#include "ChronologicalOrder.h"
#include "ChronologySig.h"
#include "FunctionProcess.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "SignalHandle.h"
#include "TimePatternSig.h"
#include "TimeTableCommands.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t INFINITE = TimePatternSig::INFINITE;
constexpr int32_t FLOW_TOKEN = 22100;

// A set command "FLOW <value>" addressed to owner.
TotabSignal* flow(double value, int32_t owner = 0)
{
    auto* command = new TotabSignal(FLOW_TOKEN);
    command->setMnemonic("FLOW");
    command->setInstruction("FLOW %.2f", value);
    command->setRawReply(true);
    command->setOutStr("FLOW %.2f", value);
    command->setAddressee(owner);
    return command;
}

std::vector<uint32_t> timesOf(const TimePatternSig& pattern)
{
    std::vector<uint32_t> times;
    for (int32_t i = 0; i < pattern.size(); ++i)
        times.push_back(pattern.tuple(i).time);
    return times;
}

// Points at 0 ... 19 with the values 1.00 ... 20.00 and the HOME 0.50, all addressed to owner.
void fillTwenty(ChronologicalOrder& chronology, int32_t owner = 0)
{
    for (uint32_t time = 0; time < 20; ++time)
        chronology.setPointInTime(time, flow(time + 1.0, owner));
    chronology.setHome(flow(0.5, owner));
}

// Runs body in a process that owns the chronology's instructions, then collects the tuple times of every
// pattern (or the instruction text of any other TotabSignal) that reached it.
std::vector<std::string> sentTo(const std::function<void(int32_t self)>& body)
{
    std::vector<std::string> received;
    FunctionProcess process("ChronologyOwner", [&] {
        body(OSUtil::GetCurrentPid());
        while (SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
        {
            std::string line;
            if (auto* pattern = signalCast<TimePatternSig>(signal))
            {
                line = std::string(pattern->getFlag() != 0 ? "end" : "") + "pattern";
                for (uint32_t time : timesOf(*pattern))
                    line += " " + (time == INFINITE ? std::string("HOME") : std::to_string(time));
            }
            else if (auto* command = signalCast<TotabSignal>(signal))
                line = command->getInstruction();
            received.push_back(line);
            signal->free();
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    return received;
}

TEST(ChronologicalOrderTest, LookupsWalkThePointsAndFallBackOnTheHome)
{
    ChronologicalOrder chronology(3);
    fillTwenty(chronology);
    EXPECT_EQ(21u, chronology.totalSize());
    EXPECT_EQ(0u, chronology.firstPointInTime());
    EXPECT_EQ("FLOW 1.00", chronology.getPointInTime(0)->getInstruction());
    chronology.setPointInTime(0, chronology.getPointInTime(0));
    EXPECT_EQ(21u, chronology.totalSize()) << "the same object again changes nothing";

    struct Case
    {
        uint32_t after;
        uint32_t next;
        const char* instruction;
    };
    for (const Case& each :
         {Case{0, 1, "FLOW 2.00"}, Case{10, 11, "FLOW 12.00"}, Case{18, 19, "FLOW 20.00"},
          Case{19, INFINITE, "FLOW 0.50"}, Case{500, INFINITE, "FLOW 0.50"}, Case{INFINITE, INFINITE, "FLOW 0.50"}})
    {
        const uint32_t next = chronology.nextPointInTime(each.after);
        EXPECT_EQ(each.next, next) << each.after;
        EXPECT_EQ(each.instruction, chronology.tupleAtTime(next).second->getInstruction()) << each.after;
    }
    EXPECT_EQ(INFINITE, chronology.lastPointInTime());
    EXPECT_EQ(INFINITE, chronology.tupleAtTime(100).first) << "a time without a point answers the HOME";
    EXPECT_EQ(FLOW_TOKEN, chronology.homeToken());
    EXPECT_EQ("FLOW", chronology.name());

    chronology.setPointInTime(5, flow(9.0));
    EXPECT_EQ("FLOW 9.00", chronology.getPointInTime(5)->getInstruction()) << "a new instruction replaces the old";
    EXPECT_EQ(21u, chronology.totalSize());
    chronology.killAt(10);
    EXPECT_EQ(20u, chronology.totalSize());
    chronology.killAt(100);
    EXPECT_EQ(20u, chronology.totalSize());
    EXPECT_EQ(11u, chronology.nextPointInTime(9));
}

TEST(ChronologicalOrderTest, AssembleFollowsThePointsAndClosesWithTheHome)
{
    ChronologicalOrder chronology(3);
    fillTwenty(chronology);
    struct Case
    {
        bool killTen;
        uint32_t time;
        uint32_t count;
        bool leadingHome;
        std::vector<uint32_t> times;
        uint8_t flag;
    };
    const Case cases[] = {
        {false, 0, 3, false, {0, 1, 2, INFINITE}, 0},
        {false, 0, 1, false, {0, INFINITE}, 0},
        {false, 100, 2, false, {INFINITE, INFINITE, INFINITE}, 0},
        {false, 7, 3, true, {INFINITE, 0, 1, INFINITE}, 0},
        {false, INFINITE, 3, false, {INFINITE, 0, 1, INFINITE}, 1},
        {true, 5, 5, false, {5, 6, 7, 8, 9, INFINITE}, 0},
        {true, 9, 3, false, {9, 11, 12, INFINITE}, 0},
        {true, 17, 5, false, {17, 18, 19, INFINITE, INFINITE, INFINITE}, 0},
    };
    for (const Case& each : cases)
    {
        if (each.killTen)
            chronology.killAt(10);
        SignalHandle<TimePatternSig> pattern(chronology.assemble(each.time, each.count, each.leadingHome));
        ASSERT_NE(nullptr, pattern);
        EXPECT_EQ(each.times, timesOf(*pattern)) << each.time << "/" << each.count;
        EXPECT_EQ(each.flag, pattern->getFlag()) << each.time;
        EXPECT_EQ(FLOW_TOKEN, pattern->getToken());
        EXPECT_EQ("FLOW 0.50", pattern->last().instruction->getInstruction());
    }
    EXPECT_EQ(21u - 1u, chronology.totalSize()) << "assembling copies, it takes nothing";
}

TEST(ChronologicalOrderTest, ListingAndClearingKeepTheHomeApart)
{
    ChronologicalOrder chronology(3);
    fillTwenty(chronology);
    std::set<uint32_t> times{INFINITE};
    EXPECT_EQ(static_cast<int>(chronology.totalSize()) - 1, chronology.listChronology(times) + 1)
        << "INFINITE was in the set before and is taken out";
    std::set<uint32_t> fresh;
    EXPECT_EQ(20, chronology.listChronology(fresh));
    EXPECT_EQ(20u, fresh.size());
    EXPECT_EQ(0u, fresh.count(INFINITE));

    EXPECT_EQ(fresh, chronology.clearKeepHome());
    EXPECT_EQ(1u, chronology.totalSize());
    EXPECT_EQ(INFINITE, chronology.firstPointInTime());
    EXPECT_EQ(INFINITE, chronology.lastPointInTime());
    chronology.clear();
    EXPECT_EQ(0u, chronology.totalSize());
    EXPECT_EQ("empty :(", chronology.name());
    EXPECT_EQ(INFINITE, chronology.firstPointInTime());
    EXPECT_EQ(INFINITE, chronology.nextPointInTime(0));
    EXPECT_EQ(nullptr, chronology.assemble(0, 3, false)) << "no HOME, no pattern";
}

TEST(ChronologicalOrderTest, ACopyHoldsItsOwnInstructionsAndFlags)
{
    ChronologicalOrder chronology(3);
    fillTwenty(chronology);
    chronology.setDistributeAtRunEnd(false);
    chronology.setEnableChronologySig(true);
    ChronologicalOrder copy(chronology);
    chronology.clear();
    EXPECT_EQ(21u, copy.totalSize());
    EXPECT_EQ("FLOW 20.00", copy.getPointInTime(19)->getInstruction());
    EXPECT_FALSE(copy.distributesAtRunEnd());
    EXPECT_TRUE(copy.isChronologySigEnabled());
    EXPECT_TRUE(ChronologicalOrder(1).distributesAtRunEnd());
    EXPECT_FALSE(ChronologicalOrder(1).isChronologySigEnabled());
}

TEST(ChronologicalOrderTest, AReachedPointSendsTheOwnerAPattern)
{
    const std::vector<std::string> received = sentTo([](int32_t self) {
        ChronologicalOrder chronology(3);
        chronology.setPointInTime(200, flow(1.0, self));
        chronology.setPointInTime(400, flow(2.0, self));
        chronology.setHome(flow(0.5, self));
        chronology.stumbledAt(0);    // the run's start acts without a point there: HOME, then the points
        chronology.stumbledAt(100);  // not significant
        chronology.stumbledAt(200);
        chronology.stumbledAt(300, 200);  // a point inserted behind the run
        chronology.stumbledAt(INFINITE);  // the run's end
        chronology.homeChanged(400, nullptr);
    });
    EXPECT_EQ((std::vector<std::string>{"pattern HOME 200 400 HOME", "pattern 200 400 HOME HOME",
                                        "endpattern HOME 200 400 HOME", "pattern HOME 200 400 HOME"}),
              received);
}

TEST(ChronologicalOrderTest, ACommandChronologySendsACopyOfTheDueCommandOnly)
{
    const std::vector<std::string> received = sentTo([](int32_t self) {
        InstructionChronologicalOrder chronology(1);
        chronology.setPointInTime(150, flow(3.0, self));
        chronology.stumbledAt(0);
        chronology.stumbledAt(150, 100);
        chronology.stumbledAt(150);
        chronology.stumbledAt(150);
        EXPECT_EQ(1u, chronology.totalSize()) << "the command stays in the chronology";
    });
    EXPECT_EQ((std::vector<std::string>{"FLOW 3.00", "FLOW 3.00"}), received);
}

TEST(ChronologySigTest, AChronologyAfterZeroGetsTheHomeAtZero)
{
    ChronologicalOrder chronology(3);
    chronology.setPointInTime(150, flow(1.0));
    chronology.setPointInTime(300, flow(2.0));
    chronology.setHome(flow(0.5));
    SignalHandle<ChronologySig> whole(new ChronologySig(chronology));
    EXPECT_TRUE(whole->isHomePrepended());
    std::vector<std::pair<double, std::string>> points;
    for (const auto& [seconds, instruction] : whole->points())
        points.emplace_back(seconds, instruction->getInstruction());
    EXPECT_EQ((std::vector<std::pair<double, std::string>>{
                  {0.0, "FLOW 0.50"}, {1.5, "FLOW 1.00"}, {3.0, "FLOW 2.00"}, {42949672.0, "FLOW 0.50"}}),
              points);
    EXPECT_EQ(FLOW_TOKEN, whole->homeToken());
    EXPECT_FALSE(whole->isHomeOnly());

    std::unique_ptr<ChronologySig::Points> around(whole->pointsAround(2.0));
    ASSERT_EQ(2u, around->size());
    EXPECT_EQ("FLOW 1.00", around->at(1.5)->getInstruction());
    EXPECT_EQ("FLOW 2.00", around->at(3.0)->getInstruction());
    for (auto& entry : *around)
        entry.second->free();

    ChronologicalOrder homeOnly(3);
    homeOnly.setHome(flow(0.5));
    SignalHandle<ChronologySig> onlyHome(new ChronologySig(homeOnly));
    EXPECT_TRUE(onlyHome->isHomeOnly());
}

TEST(TimeTableCommandsTest, TheNineteenInstructionsAreEnteredOnce)
{
    TimeTableCommands commands(7);
    AsyncTraceLines lines({"TimeTableCommands"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    EXPECT_EQ(19, commands.registerAll());
    EXPECT_EQ("TTBL-CMD: register 'PREP', tok=13400", lines.Take().front());
    EXPECT_EQ(0, commands.registerAll());
    const std::vector<std::string> again = lines.Take();
    ASSERT_EQ(19u, again.size());
    for (const std::string& line : again)
        EXPECT_EQ(0u, line.rfind("TTBL-CMD: already known '", 0)) << line;
    EXPECT_EQ("TTBL-CMD: already known 'PPMP:TIME <inout:TorvilanPumpTime>[<inout:TorvilanPumpFlow>]', tok=22812",
              again.back());
    for (uint32_t token : {13400u, 16671u, 18606u, 22812u})
    {
        EXPECT_TRUE(commands.isValid(token)) << token;
        EXPECT_EQ(1u, commands.count(token));
    }
    EXPECT_FALSE(commands.isValid(FLOW_TOKEN)) << "a parameter enters through its own AT: commands";
    EXPECT_EQ(0u, commands.count(0));
    const std::vector<std::string> checks = lines.Take();
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ("TTCMD: token '13400' is valid", checks.front());
    EXPECT_EQ("TTCMD: token '22100' isn't valid", checks.back());
}
}  // namespace
