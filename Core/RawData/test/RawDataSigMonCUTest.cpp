// The signal monitor "RDSIGMON" of a controller in a core of its own: allocation, opening and closing
// by the manager, the commands of its controller, the records of its cycles, and a controller that does
// not drain.
#include "RawDataCoreFixture.h"

#include "CloseCuSig.h"
#include "EventSignal.h"
#include "OpenCuSig.h"
#include "PanicRecorder.h"
#include "RawDataSigMonCU.h"
#include "RawDataRunRecord.h"
#include "RawDataTickSignal.h"
#include "RawDataTimeOffsetSignal.h"
#include "RawDataTimerTickSignal.h"
#include "RunTimerNotificationSignal.h"

#include <mutex>

namespace
{
constexpr int32_t CONTROLLER = 5;
constexpr uint32_t SOCKET = 77;

std::mutex& eventsMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<int32_t>& events()
{
    static std::vector<int32_t> numbers;
    return numbers;
}
uint8_t recordEvent(int32_t, int32_t number, int32_t, int32_t, int32_t, bool)
{
    std::lock_guard<std::mutex> guard(eventsMutex());
    events().push_back(number);
    return 1;
}

class RawDataSigMonCUTest : public RawDataCoreFixture
{
protected:
    void SetUp() override
    {
        EventSignal::setSendEventHandlers(&recordEvent, nullptr);
        RawDataCoreFixture::SetUp();
    }
    void TearDown() override
    {
        RawDataCoreFixture::TearDown();
        EventSignal::setSendEventHandlers(nullptr, nullptr);
        std::lock_guard<std::mutex> guard(eventsMutex());
        events().clear();
    }
    std::vector<int32_t> Events()
    {
        std::lock_guard<std::mutex> guard(eventsMutex());
        return events();
    }

    void OpenMonitorOfSource5()
    {
        Describe(5, "pressure", Rational(1, 1));
        SendPoint(5, 42);
        ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:DATA? 5").find("42") != std::string::npos; }));
        ASSERT_TRUE(Allocate("RDSIGMON", CONTROLLER, SOCKET));
        ToManager<OpenCuSig>(SOCKET);
        ASSERT_EQ("RA 00000 RAWD:SSIGMON:ADD 5", Ask("RAWD:SSIGMON:ADD 5", CONTROLLER));
        ASSERT_EQ("RA 00000 RAWD:SIGMON 1", Ask("RAWD:SIGMON 1", CONTROLLER));
    }
};

TEST_F(RawDataSigMonCUTest, AllocationsAreLimitedToThreeAndOnePerController)
{
    PanicRecorder panics;
    EXPECT_TRUE(Allocate("RDSIGMON", 1, 10));
    EXPECT_FALSE(Allocate("RDSIGMON", 1, 11));
    EXPECT_TRUE(Allocate("RDSIGMON", 2, 12));
    EXPECT_TRUE(Allocate("RDSIGMON", 3, 13));
    EXPECT_FALSE(Allocate("RDSIGMON", 4, 14));
    // The scan monitors have limits of their own.
    EXPECT_TRUE(Allocate("RDSCANMON", 4, 15));
    ToManager<OpenCuSig>(10);
    ToManager<OpenCuSig>(99);
    ToManager<CloseCuSig>(12);
    ToManager<CloseCuSig>(12);
    // A closed unit's place is free again.
    EXPECT_TRUE(Allocate("RDSIGMON", 4, 14));
    EXPECT_EQ("RA 00000 RAWD:SIGMON 0", Ask("RAWD:SIGMON 0", 1));
    EXPECT_EQ("RE 00105 RAWD:SIGMON 0", Ask("RAWD:SIGMON 0", 3));  // allocated, not open
    std::vector<std::string> texts;
    for (const PanicRecorder::Report& report : panics.Reports())
        texts.push_back(report.text);
    EXPECT_EQ((std::vector<std::string>{"Open for unknown socket", "Close for unknown socket"}), texts);
}

TEST_F(RawDataSigMonCUTest, EachCycleEndsWithASimpleRecordAndANewPeriodTakesEffectWithTheNextCycle)
{
    OpenMonitorOfSource5();
    EXPECT_EQ("RA 00000 RAWD:SIGMON 1", Ask("RAWD:SIGMON? ", CONTROLLER));
    EXPECT_EQ("RA 00000 RAWD:SSIGMON:GET 5", Ask("RAWD:SSIGMON:GET", CONTROLLER));
    Ticks(9);
    Ticks(1);
    // The first simple record after the start is preceded by its info record.
    EXPECT_TRUE(TavokGot({12, 13})) << tavok->HeaderIds().size();
    EXPECT_EQ("RA 00000 RAWD:SIGMON:TIME 5", Ask("RAWD:SIGMON:TIME 5", CONTROLLER));
    Ticks(5);
    Ticks(5);
    // The running cycle keeps its length of 10; the next lasts 5 and sends the info again.
    EXPECT_TRUE(TavokGot({12, 13, 13}));
    Ticks(5);
    EXPECT_TRUE(TavokGot({12, 13, 13, 12, 13}));
    // A start of a run: a start record goes with the next cycle.
    EXPECT_EQ("RA 00000 RAWD:CSIGMON:ADD 5", Ask("RAWD:CSIGMON:ADD 5", CONTROLLER));
    EXPECT_EQ("RE 00502 RAWD:CSIGMON:ADD 99", Ask("RAWD:CSIGMON:ADD 99", CONTROLLER));
    SendPoint(5, 43);
    // The point goes through the timer, the ticks straight to the manager: the point is there first.
    ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:DATA? 5").find("43") != std::string::npos; }));
    Ticks(5);
    // The complete set's first point comes after an info record of its source.
    EXPECT_TRUE(TavokGot({12, 13, 13, 12, 13, 11, 13, 14}));
    EXPECT_EQ("RA 00000 RAWD:CSIGMON:GET 5", Ask("RAWD:CSIGMON:GET", CONTROLLER));
    // The source leaves both sets of the monitor when it is switched away.
    EXPECT_EQ("RE 99999 RAWD:SIG:~SOURCE 5,0", Ask("RAWD:SIG:~SOURCE 5,0"));
    EXPECT_EQ("RA 00000 RAWD:CSIGMON:GET ", Ask("RAWD:CSIGMON:GET", CONTROLLER));
    EXPECT_EQ("RA 00000 RAWD:SSIGMON:GET ", Ask("RAWD:SSIGMON:GET", CONTROLLER));
}

TEST_F(RawDataSigMonCUTest, AHeadStartGivesTheMonitorsTheirRunStartAtRunTickZero)
{
    Describe(5, "pressure", Rational(1, 1));
    ASSERT_TRUE(Allocate("RDSIGMON", CONTROLLER, SOCKET));
    ToManager<OpenCuSig>(SOCKET);
    ASSERT_EQ("RA 00000 RAWD:SIGMON 1", Ask("RAWD:SIGMON 1", CONTROLLER));
    // The run timer's head start of 0.01 min: -0.6 s at the time base of 1 ms, -600 ticks.
    RunInBlock([&] { OSUtil::Send(new RawDataTimeOffsetSignal(FixedPoint(0, 1, 2), -60.0), manager->GetPid()); });
    ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:DATA? 5").rfind("RA", 0) == 0; }));
    RunInBlock([&] {
        OSUtil::Send(new RunTimerRunStartSignal(100, 0, 7, 1, 8, 1, 3, 1, false), timer->GetPid());
        OSUtil::Send(new RawDataTickSignal(599), timer->GetPid());
    });
    // The run has started: storing and visibility are frozen, but the monitors have no start yet.
    ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:~SOURCE 5,1") == "RE 00000 RAWD:SIG:~SOURCE 5,1"; }));
    Ticks(10);
    ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIGMON? ", CONTROLLER) == "RA 00000 RAWD:SIGMON 1"; }));
    EXPECT_TRUE(tavok->HeaderIds().empty());
    RunInBlock([&] { OSUtil::Send(new RawDataTickSignal(1), timer->GetPid()); });
    // A point behind the clock step: once it is there, so is the start at run tick 0.
    SendPoint(5, 77);
    ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:DATA? 5").find("77") != std::string::npos; }));
    Ticks(10);
    EXPECT_TRUE(TavokGot({9}));
}

TEST_F(RawDataSigMonCUTest, AControllerThatDoesNotDrainHoldsTenRecordsAndLosesDataOncePerStart)
{
    tavok->SetDraining(false);
    OpenMonitorOfSource5();
    ASSERT_EQ("RA 00000 RAWD:SIGMON:TIME 1", Ask("RAWD:SIGMON:TIME 1", CONTROLLER));
    // One cycle of 10, then one simple record a tick: far more than the unit's 200 records.
    Ticks(10 + 400);
    EXPECT_TRUE(WaitUntil([&] { return Events() == std::vector<int32_t>{RawDataSigMonCU::EVENT_DATA_LOST}; }))
        << Events().size();
    EXPECT_TRUE(WaitUntil([&] { return tavok->HeldCount() == 10; }));
    Ticks(100);
    EXPECT_EQ("RA 00000 RAWD:SIGMON 1", Ask("RAWD:SIGMON? ", CONTROLLER));
    EXPECT_EQ(10u, tavok->HeldCount());
    EXPECT_EQ((std::vector<int32_t>{RawDataSigMonCU::EVENT_DATA_LOST}), Events());
    // The unit goes with its ten records in transit; their bytes belong to the signals alone.
    ToManager<CloseCuSig>(SOCKET);
    EXPECT_TRUE(WaitUntil([&] { return Ask("RAWD:SIGMON? ", CONTROLLER) == "RE 00105 RAWD:SIGMON "; }));
    tavok->DropHeld();
}
}  // namespace
