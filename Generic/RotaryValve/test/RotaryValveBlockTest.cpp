#include "AsyncTraceLines.h"
#include "CanSlaveAppSig.h"
#include "EventSignal.h"
#include "ParameterRegistrationSignals.h"
#include "PositionClusterClientSignal.h"
#include "RemoteTorvilanCommandSig.h"
#include "RotaryValveTokens.h"
#include "RunTimerNotificationSignal.h"
#include "FixedPoint.h"
#include "ManualTimers.h"
#include "TimeOverSignal.h"
#include "ValveBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
TEST(RotaryValveBlockTest, StartUpWaitsForConnectionAndTagInEitherOrderThenTakesTheValveIntoService)
{
    for (const bool tagFirst : {true, false})
    {
        ValveBlock block;
        block.Send(tagFirst ? static_cast<SigBase*>(Tag(true)) : new CanSlaveAppConSig);
        // Once the valve has answered a command it has taken what came before: nothing before both.
        EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).lckr, {}, 1, nullptr, nullptr, &block.scratch));
        EXPECT_TRUE(block.drive.Requests().empty());
        block.Send(tagFirst ? static_cast<SigBase*>(new CanSlaveAppConSig) : Tag(true));
        ASSERT_TRUE(block.drive.WaitForCount(4)) << tagFirst << " " << testing::PrintToString(block.drive.Requests());
        // The query, the geometry (bpAngle -30.0 degrees: 1320 of 1440), the init and the switch to 1
        // (offset 240, step -240: port 0 at 240).
        EXPECT_EQ((Texts{"4:", "5: 64 00 05 28", "0: 00 00 00 00 00 00 01 00", "1: 00 F0 00 00 00 00 01 00"}),
                  block.drive.Requests())
            << tagFirst;
        ASSERT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL; }));
        // Another part number than the stored one: the defaults go to the parser.
        ASSERT_TRUE(WaitUntil([&] { return block.parser.Lines().size() == 7; }));
        EXPECT_EQ((Texts{"POS 1", "COPA 1", "APOS 0", "RPOS 0", "HPOS 0", "RHPO 0", "AT:POS:DEL"}),
                  block.parser.Lines());
    }
}

TEST(RotaryValveBlockTest, ADriveThatDoesNotAnswerTheQueryIsResetBeforeItGetsTheGeometry)
{
    ValveBlock block;
    block.drive.SetSilent(true);
    block.Send(new CanSlaveAppConSig);
    block.Send(Tag(true));
    ASSERT_TRUE(block.drive.WaitForCount(3));
    const Texts requests = block.drive.Requests();
    EXPECT_EQ((Texts{"4:", "3: 01", "5: 64 00 05 28"}), Texts(requests.begin(), requests.begin() + 3));
}

TEST(RotaryValveBlockTest, WithoutAValidTagTheValveStaysInTheDummyMode)
{
    ValveBlock block;
    block.Send(new CanSlaveAppConSig);
    block.Send(Tag(false));
    ASSERT_TRUE(block.drive.WaitForCount(1));
    // Once the valve has answered a command it has taken what came before: only the query went out.
    EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).lckr, {}, 1, nullptr, nullptr, &block.scratch));
    EXPECT_EQ(Texts{"4:"}, block.drive.Requests());
    EXPECT_EQ(RotaryValve::MODE_NONE, block.valve->getMode());
    // The dummy moves the bookkeeping only.
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    EXPECT_EQ("0/1", block.Command(t.posSet, {3}));
    std::vector<int32_t> position;
    EXPECT_EQ("0/1", block.Command(t.actPos, {}, 1, &position));
    EXPECT_EQ(std::vector<int32_t>{3}, position);
    EXPECT_EQ(1u, block.drive.Requests().size());
}

TEST(RotaryValveBlockTest, APositionCommandSwitchesTheDriveThroughTheCluster)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    EXPECT_EQ("0/1", block.Command(t.posSet, {3}));
    ASSERT_TRUE(block.drive.WaitForCount(5));
    // Position 3 is port 2: 240 + 480.
    EXPECT_EQ("1: 02 D0 00 00 00 00 01 00", block.drive.Requests().back());
    std::vector<int32_t> position;
    ASSERT_TRUE(WaitUntil([&] {
        position.clear();
        return block.Command(t.actPos, {}, 1, &position) == "0/1" && position == std::vector<int32_t>{3};
    }));
    EXPECT_EQ("502/0", block.Command(t.aposSet, {9}));
    EXPECT_EQ("506/0", block.Command(t.dpos, {2}));
    EXPECT_EQ("0/1", block.Command(t.aposSet, {-6}));
}

TEST(RotaryValveBlockTest, ThePathMapIsCheckedKeptAndAnsweredAsItsText)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    struct Case
    {
        const char* text;
        const char* answer;
    };
    const Case cases[] = {
        {"no json", "440/0"},
        {R"({"Path":[1,2],"Position":[1]})", "440/0"},
        {R"({"Path":[65],"Position":[1]})", "441/0"},
        {R"({"Path":[1],"Position":[0]})", "442/0"},
        {R"({"Path":[1],"Position":[7]})", "442/0"},
        {R"({"Path":[2,1],"Position":[3,4]})", "0/1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, block.Command(t.copaMap, {}, 0, nullptr, c.text)) << c.text;
    // The accepted map changed the stored one: event 440 once; the same map again changes nothing.
    EXPECT_EQ("0/1", block.Command(t.copaMap, {}, 0, nullptr, cases[5].text));
    auto changes = [&] {
        const Texts entries = block.core.events().Entries();
        return std::count(entries.begin(), entries.end(), std::string("V440,0"));
    };
    ASSERT_TRUE(WaitUntil([&] { return changes() >= 1; }));
    EXPECT_EQ("0/1", block.Command(t.lckr, {}, 1, nullptr, nullptr, &block.scratch));
    EXPECT_EQ(1, changes());
    std::string text;
    EXPECT_EQ("0/1", block.Command(t.copaMapQuery, {}, 1, nullptr, nullptr, &text));
    EXPECT_EQ(R"({"Path":[1,2],"Position":[4,3]})", text);
}

TEST(RotaryValveBlockTest, TheLocalLockKeepsTheModeObjectAndNamesTheController)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    block.Send(new EventSignal('x', 81, 0, -1, false));
    ASSERT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL_LOCKED; }));
    std::string locker;
    EXPECT_EQ("0/1", block.Command(t.lckr, {}, 1, nullptr, nullptr, &locker));
    EXPECT_EQ("controller", locker);
    // The locked valve still switches for its own commands.
    EXPECT_EQ("0/1", block.Command(t.posSet, {2}));
    ASSERT_TRUE(block.drive.WaitForCount(5));
    block.Send(new EventSignal('x', 80, 0, -1, false));
    ASSERT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL; }));
    EXPECT_EQ("0/1", block.Command(t.lckr, {}, 1, nullptr, nullptr, &locker));
    EXPECT_EQ("", locker);
}
}  // namespace

namespace
{
constexpr int32_t VINJ_WAIT_START = 362;
constexpr int32_t VINJ_WAIT_END = 363;
constexpr int32_t VLOD_WAIT_START = 356;
constexpr int32_t VLOD_WAIT_END = 357;

// The program triggers among the triggers the block's controller handled.
std::vector<int32_t> ProgramTriggers(ControllerBlock& core)
{
    std::vector<int32_t> programs;
    for (const int32_t trigger : core.takeTriggers())
    {
        if (trigger == VINJ_WAIT_START || trigger == VINJ_WAIT_END || trigger == VLOD_WAIT_START ||
            trigger == VLOD_WAIT_END)
            programs.push_back(trigger);
    }
    return programs;
}

TEST(RotaryValveBlockTest, TheProgramWaitsRunOnTimersOfTheirOwnInsideAnAnalysis)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    // VINJ 2, 0.40 s, 3 and VLOD 4, 0.05 s, 5.
    block.leading = {new ParElemInt(2, ParElem::DIR_INOUT, false, 1, false),
                     new ParElemFixed(FixedPoint(0.40, 2), ParElem::DIR_INOUT, false, 1, false, 2)};
    EXPECT_EQ("0/1", block.Command(t.vinjSet, {3}));
    block.leading = {new ParElemInt(4, ParElem::DIR_INOUT, false, 1, false),
                     new ParElemFixed(FixedPoint(0.05, 2), ParElem::DIR_INOUT, false, 1, false, 2)};
    EXPECT_EQ("0/1", block.Command(t.vlodSet, {5}));
    EXPECT_EQ("506/0", block.Command(t.vinjWait, {}));
    block.fromAnalysis = true;
    ManualTimers timers;
    EXPECT_EQ("0/1", block.Command(t.vinjWait, {}));
    EXPECT_EQ("0/1", block.Command(t.vlodWait, {}));
    EXPECT_EQ((std::vector<int32_t>{VINJ_WAIT_START, VLOD_WAIT_START}), ProgramTriggers(block.core));
    // One timer per program: neither took the other's place.
    const std::vector<ManualTimers::Timer> set = timers.Timers();
    ASSERT_EQ(2u, set.size());
    EXPECT_EQ(400u, set[0].timeMs);
    EXPECT_EQ(50u, set[1].timeMs);
    EXPECT_FALSE(set[0].killed || set[1].killed);
    block.Send(new TimeOverSignal(set[1].cookie, set[1].handle, set[1].timeMs, 1));
    block.Send(new TimeOverSignal(set[0].cookie, set[0].handle, set[0].timeMs, 1));
    std::vector<int32_t> ends;
    ASSERT_TRUE(WaitUntil([&] {
        for (const int32_t trigger : ProgramTriggers(block.core))
            ends.push_back(trigger);
        return ends.size() >= 2;
    }));
    EXPECT_EQ((std::vector<int32_t>{VLOD_WAIT_END, VINJ_WAIT_END}), ends);
    // The program's positions: its second from the analysis.
    EXPECT_EQ("0/1", block.Command(t.vinjMpas, {}));
    ASSERT_TRUE(block.drive.WaitForCount(5));
    EXPECT_EQ("1: 02 D0 00 00 00 00 01 00", block.drive.Requests().back());
}
}  // namespace

namespace
{
TEST(RotaryValveBlockTest, AFailedTagReadOfAValveInServiceKeepsItsPartNumber)
{
    ValveBlock block;
    block.StartUp();
    ASSERT_TRUE(WaitUntil([&] { return block.parser.Lines().size() == 7; }));
    // A later failed read repeats the start-up without taking the valve out of service.
    block.Send(Tag(false));
    ASSERT_TRUE(block.drive.WaitForCount(5));
    EXPECT_EQ("4:", block.drive.Requests().back());
    EXPECT_EQ(RotaryValve::MODE_NORMAL, block.valve->getMode());
    // The same valve read again is the stored one: no defaults this time.
    block.Send(Tag(true));
    ASSERT_TRUE(block.drive.WaitForCount(7));
    EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).lckr, {}, 1, nullptr, nullptr, &block.scratch));
    EXPECT_EQ(7u, block.parser.Lines().size());
}
}  // namespace

namespace
{
TEST(RotaryValveBlockTest, InSyncModeThreeTheValveFollowsTheParkingPositions)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    EXPECT_EQ("0/1", block.Command(t.tosy, {1}));
    // Outside mode 3 a parking position moves nothing.
    block.Send(new ParkadeSignal(4.0, 0, 0, 0, 0));
    EXPECT_EQ("0/1", block.Command(t.tosy, {3}));
    ASSERT_TRUE(WaitUntil([&] { return block.parkade.Lines().size() == 2; }));
    EXPECT_EQ((Texts{"-1,1,1,0", "-1,0,1,0"}), block.parkade.Lines());
    std::vector<int32_t> mode;
    EXPECT_EQ("0/1", block.Command(t.tosyQuery, {}, 2, &mode));
    EXPECT_EQ((std::vector<int32_t>{3, 255}), mode);
    EXPECT_EQ(4u, block.drive.Requests().size());
    // Positions beyond the valve's are dropped; one within moves the valve.
    block.Send(new ParkadeSignal(9.0, 0, 0, 0, 0));
    block.Send(new ParkadeSignal(5.7, 0, 0, 0, 0));
    ASSERT_TRUE(block.drive.WaitForCount(5));
    EXPECT_EQ("1: 04 B0 00 00 00 00 01 00", block.drive.Requests().back());
}
}  // namespace

namespace
{
// Sends the request to the valve and answers the signal it returned, or null.
template <class Signal>
std::unique_ptr<Signal> Ask(ValveBlock& block, Signal* request)
{
    std::unique_ptr<Signal> answer;
    block.core.run([&] {
        OSUtil::Send(request, block.valve->GetPid());
        SignalHandle<Signal> reply = ReceiveSignal<Signal>(5000);
        if (reply != nullptr)
            answer.reset(reply.release());
    });
    return answer;
}

// The cube's remote partner holds the valve: only its INIT and SWITCH move the valve, each answered after
// the drive's reply; the host's own commands keep the books; the unlock gives the valve back, which then
// initialises again.
TEST(RotaryValveBlockTest, ATorvilanPartnerLocksSwitchesAndUnlocksTheValve)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    auto ask = [&](uint16_t command, uint16_t position = 0) {
        auto* request = new RemoteTorvilanCommandSig(2, command);
        request->setPosition(position);
        request->setModule("A1234B:XY12345678");
        std::unique_ptr<RemoteTorvilanCommandSig> answer = Ask(block, request);
        return answer == nullptr ? -1 : int{answer->getReply()};
    };
    // Outside the mode: init and switch are refused, unknown commands are invalid, an unlock has nothing.
    for (const auto& [command, reply] : {std::pair{2, 3}, {3, 3}, {7, 5}, {1, 3}})
        EXPECT_EQ(reply, ask(static_cast<uint16_t>(command), 1)) << command;
    std::unique_ptr<AsyncTraceLines> trace;
    block.core.run([&] {
        trace = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"RotaryValveModeTorv"},
                                                  TraceScope::ASYNC | TraceScope::LEVEL1);
    });
    const size_t drive = block.drive.Requests().size();
    // The answer goes out while the valve changes its mode: the change is complete a moment later.
    EXPECT_EQ(0, ask(RemoteTorvilanCommandSig::LOCK));
    EXPECT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_TORV; }));
    EXPECT_EQ(2, ask(RemoteTorvilanCommandSig::LOCK));
    EXPECT_TRUE(WaitUntil([&] {
        const Texts lines = trace->Lines();
        return std::find(lines.begin(), lines.end(), "RotaryValve:ModeTorv sends pressure limit 0") != lines.end();
    }));
    EXPECT_EQ(drive, block.drive.Requests().size());
    EXPECT_EQ("0/1", block.Command(t.lckr, {}, 1, nullptr, nullptr, &block.scratch));
    EXPECT_EQ("A1234B:XY12345678", block.scratch);

    // The host's commands keep the books only.
    EXPECT_EQ("0/1", block.Command(t.posSet, {3}));
    EXPECT_EQ("12345/0", block.Command(t.tildePos, {100}));
    EXPECT_EQ(drive, block.drive.Requests().size());
    // A position the valve has not is invalid at once; a switch is answered after the drive's reply.
    EXPECT_EQ(5, ask(RemoteTorvilanCommandSig::SWITCH, 7));
    EXPECT_EQ(0, ask(RemoteTorvilanCommandSig::SWITCH, 2));
    ASSERT_EQ(drive + 1, block.drive.Requests().size());
    EXPECT_EQ('1', block.drive.Requests().back()[0]);
    std::vector<int32_t> actual;
    EXPECT_EQ("0/1", block.Command(t.actPos, {}, 1, &actual));
    EXPECT_EQ((std::vector<int32_t>{2}), actual);
    // Drive error 4 is the motor's: reply 33, no actual position.
    block.drive.SetError(4);
    EXPECT_EQ(33, ask(RemoteTorvilanCommandSig::SWITCH, 4));
    actual.clear();
    EXPECT_EQ("0/1", block.Command(t.actPos, {}, 1, &actual));
    EXPECT_EQ((std::vector<int32_t>{0}), actual);
    block.drive.SetError(0);
    EXPECT_EQ(0, ask(RemoteTorvilanCommandSig::INIT));

    // The unlock gives the valve back to the host, which initialises it again.
    const size_t beforeUnlock = block.drive.Requests().size();
    EXPECT_EQ(0, ask(RemoteTorvilanCommandSig::UNLOCK));
    EXPECT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL; }));
    ASSERT_TRUE(block.drive.WaitForCount(beforeUnlock + 1));
    EXPECT_EQ('0', block.drive.Requests()[beforeUnlock][0]);
    block.core.run([&] { trace.reset(); });
}

// The local lock takes the valve from a waiting remote lock, which is refused.
TEST(RotaryValveBlockTest, TheLocalLockTakesTheValveFromTheTorvilanPartner)
{
    ValveBlock block;
    block.StartUp();
    EXPECT_EQ(0, Ask(block, new RemoteTorvilanCommandSig(2, RemoteTorvilanCommandSig::LOCK))->getReply());
    block.Send(new EventSignal('x', 81, 0, -1, false));
    EXPECT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL_LOCKED; }));
    std::unique_ptr<RemoteTorvilanCommandSig> init = Ask(block, new RemoteTorvilanCommandSig(2, RemoteTorvilanCommandSig::INIT));
    ASSERT_NE(nullptr, init);
    EXPECT_EQ(3, init->getReply());
}

TEST(RotaryValveBlockTest, TheMasterQueryAnswersWhetherTheValveIsInPlainNormalService)
{
    ValveBlock block;
    block.StartUp();
    std::unique_ptr<PositionClusterClientSignal> query =
        Ask(block, new PositionClusterClientSignal(PositionClusterClientSignal::TYPE_MASTER_QUERY));
    ASSERT_NE(nullptr, query);
    EXPECT_TRUE(query->getAccepted());
    block.Send(new EventSignal('x', 81, 0, -1, false));
    query = Ask(block, new PositionClusterClientSignal(PositionClusterClientSignal::TYPE_MASTER_QUERY));
    ASSERT_NE(nullptr, query);
    EXPECT_FALSE(query->getAccepted());
}
}  // namespace

namespace
{
TEST(RotaryValveBlockTest, ARawMoveUnderWayAtStartUpDefersTheNormalModeToItsReply)
{
    ValveBlock block;
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    // The drive holds its reply to the raw move: it is silent to the query as well.
    block.drive.SetHolding(true);
    EXPECT_EQ("0/1", block.Command(t.tildePos, {720}));
    ASSERT_TRUE(block.drive.WaitForCount(1));
    block.Send(new CanSlaveAppConSig);
    block.Send(Tag(true));
    ASSERT_TRUE(block.drive.WaitForCount(3));
    EXPECT_EQ("0/1", block.Command(t.lckr, {}, 1, nullptr, nullptr, &block.scratch));
    EXPECT_EQ(RotaryValve::MODE_NONE, block.valve->getMode());
    block.drive.SetHolding(false);
    block.drive.ReleaseHeld();
    ASSERT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL; }));
}
}  // namespace

namespace
{
TEST(RotaryValveBlockTest, ALegacyTwoPositionValveHasItsPositionsSwapped)
{
    ValveBlock block;
    auto* tag = new ValveTagSignal(1);
    tag->setValveData("4710-2000", 6, 2, 600, -600, 400);
    block.Send(new CanSlaveAppConSig);
    block.Send(tag);
    ASSERT_TRUE(block.drive.WaitForCount(4));
    // Position 1 is port 1 (480), position 2 port 0 (240).
    EXPECT_EQ("1: 01 E0 00 00 00 00 01 00", block.drive.Requests().back());
    ASSERT_TRUE(WaitUntil([&] { return block.valve->getMode() == RotaryValve::MODE_NORMAL; }));
    EXPECT_EQ("0/1", block.Command(RotaryValveTokens::forIndex(0).posSet, {2}));
    ASSERT_TRUE(block.drive.WaitForCount(5));
    EXPECT_EQ("1: 00 F0 00 00 00 00 01 00", block.drive.Requests().back());
}
}  // namespace

namespace
{
TEST(RotaryValveBlockTest, ADriveMessageOfAnotherLengthIsDroppedAndAJoblessOneChangesNothing)
{
    ValveBlock block;
    block.StartUp();
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(0);
    // A late query answer, then a switch report with no job in flight.
    block.Send(new CanSlaveAppDataSig(0x82, 4, new uint8_t[1]{1}, 1));
    block.Send(new CanSlaveAppDataSig(0x82, 1, new uint8_t[8]{0x02, 0xD0, 0, 0, 0, 0, 0, 0}, 8));
    std::vector<int32_t> position;
    EXPECT_EQ("0/1", block.Command(t.actPos, {}, 1, &position));
    EXPECT_EQ(std::vector<int32_t>{1}, position);
    EXPECT_EQ(4u, block.drive.Requests().size());
}
}  // namespace

namespace
{
// The run timer keeps its registrants after a core's take-down has begun: its notifications still reach the
// valve after the DEINIT phases have let go of its mode, and so may a command.
TEST(RotaryValveBlockTest, RunNotificationsAfterTheTakeDownAreFinalisedWithoutTheMode)
{
    ValveBlock block;
    block.StartUp();
    for (int32_t phase = 1; phase <= 6; ++phase)
        block.core.runDeInit(phase);
    block.core.run([&] {
        const int32_t valve = block.valve->GetPid();
        OSUtil::Send(new RunTimerAnalysisStartSignal(0, 0, 1, 1, 2, 2, 3, 3), valve);
        OSUtil::Send(new RunTimerRunStopSignal(0, 0, 1, 1, 2, 2, 3, 3), valve);
        OSUtil::Send(new RunTimerAnalysisStopSignal(0, 0, 1, 1, 2, 2, 3, 3), valve);
        // A run start to be acknowledged comes back once the valve has handled all before it.
        OSUtil::Send(new RunTimerRunStartSignal(0, 0, 1, 1, 2, 2, 3, 3, true), valve);
        SignalHandle<RunTimerRunStartSignal> acknowledged = ReceiveSignal<RunTimerRunStartSignal>(WAIT_UNTIL_BOUND_MS);
        EXPECT_NE(nullptr, acknowledged);
        // A verification is answered, refusing the command it examines.
        SignalHandle<TotabSignal> examined(new TotabSignal(RotaryValveTokens::forIndex(0).actPos));
        examined->setAck(1);
        OSUtil::Send(new VerifySig(examined.get(), nullptr, true, VerifySig::FORM_PLAIN), valve);
        SignalHandle<VerifySig> verified = ReceiveSignal<VerifySig>(WAIT_UNTIL_BOUND_MS);
        EXPECT_NE(nullptr, verified);
        EXPECT_EQ(0, examined->getAck());
    });
    // A command that still reaches the valve is refused.
    std::vector<int32_t> position;
    EXPECT_EQ("0/0", block.Command(RotaryValveTokens::forIndex(0).actPos, {}, 1, &position));
}
}  // namespace
