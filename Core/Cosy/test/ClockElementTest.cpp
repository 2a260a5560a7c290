/*
 * Runs command lists with clock, wait and time-out elements and checks when they go on, what they
 * send and which errors they raise. A test defines a list, starts it by command, finds the list's
 * own clock among the recorded timers and then moves time by hand with Tick. One tick is 0.10 s,
 * and times in requests and answers are hundredths of a second. Lists run on their own threads, so
 * a test must wait until a list has reached its wait before it ticks, and poll for what follows.
 */
#include "Action.h"
#include "ClockTestSupport.h"
#include "ClearSig.h"
#include "CosyList.h"

#include <algorithm>

namespace
{
// The lists' own clocks are their process ids moved into this range.
constexpr int32_t LIST_CLOCK_OFFSET = 0x30000;

class ClockElementTest : public ClockCoreTest
{
protected:
    // The clock of the list started last: the clock timer of the list range set last (a list's time-out
    // timer is no clock timer).
    int32_t ListClock()
    {
        // The value is dropped; the query is made for its round trip, so that the clock manager
        // has handled earlier signals before the timers are read.
        Time(0);
        // There is no break in the loop, so the last match wins; 0 comes back if no list has set a
        // clock timer.
        int32_t clock = 0;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (timer.cookie != CosyList::TIMEOUT_COOKIE && Cosy::Clock::isListRange(static_cast<int32_t>(timer.cookie)))
                clock = static_cast<int32_t>(timer.cookie);
        return clock;
    }
    // Waits until the clock manager holds count wall-clock requests (of lists that have started).
    bool WallClocksHeld(size_t count)
    {
        return WaitUntil([&] {
            const std::string dump = Dump();
            size_t held = 0;
            // Requests are indented by two blanks in the dump, and the blanks are part of the
            // search text. Each search starts one past the last hit, otherwise the same hit would
            // be found for ever.
            for (size_t at = dump.find("  WCLK"); at != std::string::npos; at = dump.find("  WCLK", at + 1))
                ++held;
            return held == count;
        });
    }
    bool Running(int count)
    {
        // The number in the answer counts the running lists, so Running(0) waits for the end of
        // them all.
        return WaitUntil([&] { return Ask("COSY:STAT?") == "RA 00000 COSY:STAT " + std::to_string(count); });
    }
    // The list's dump line of the list's own clock.
    static std::string ListClockLine(int32_t clock, const char* state)
    {
        char line[80];
        // The width of 10 includes the 0x, so 0x40023 is printed with three blanks before it. The
        // # signs are literal text: the time itself has to be checked with Time().
        std::snprintf(line, sizeof line, "LIST-CLOCK[%#10x], time=#, startValue=#, %s\n", static_cast<unsigned>(clock),
                      state);
        return line;
    }
};

// The three waits take 10, 0 and 1 ticks. After 9 ticks the first is still held with
// actionTime=10; the tenth ends it, the wait of 0 passes without a tick, and one more tick ends
// the wait of 0.05.
TEST_F(ClockElementTest, AWaitTakesItsTicksOnTheListsClock)
{
    Define("5", {"WAIT 5,1.00", "WAIT 5,0.00", "WAIT 5,0.05"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    const int32_t clock = ListClock();
    ASSERT_TRUE(WallClocksHeld(1));
    Tick(clock, 9);
    EXPECT_EQ("Clocks # 1\n" + ListClockLine(clock, "STARTED") + "  WCLK : time=10, sync=0, abs=0 / actionTime=10\n",
              Dump());
    Tick(clock, 1);
    EXPECT_TRUE(WaitUntil([&] { return Ask("COSY:ACT? 5") == "RA 00000 COSY:ACT 5,\"COSY:WAIT 5,0.05\""; }))
        << "a wait of 0 goes on at once";
    Tick(clock, 1);
    EXPECT_TRUE(Running(0)) << "a wait below one tick ends at the next tick";
    EXPECT_EQ("Clocks # 1\n" + ListClockLine(clock, "STOPPED"), Dump()) << "the end stops the list's clock";
    EXPECT_EQ((Outputs{{}, {}}), cosyBlock->Sent());
}

// Clock 3 starts at 0, so the PER is due at ticks 5, 10, 15 and 20 and the AT at tick 20. Ticks go
// in as 4, 1 and 15: nothing, then one sync, then four. At tick 20 the sync of the AT comes before
// that of the PER.
TEST_F(ClockElementTest, NumberedClocksSendTheSyncsOfAtAndPerAndAreStoppedAndSet)
{
    Define("5", {"CSTA 5,3,0.00", "AT 5,3,2.00,0,80100", "PER 5,3,0.50,80101", "TIME 5,5.00", "WAIT 5,10.00"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    const int32_t clock = ListClock();
    ASSERT_TRUE(WallClocksHeld(1)) << "the list has reached its wait";
    EXPECT_EQ(500, Time(clock)) << "TIME sets the list's clock";
    Tick(3, 4);
    EXPECT_EQ((Strings{}), NewEntries());
    Tick(3, 1);
    EXPECT_EQ((Strings{"S80101/0"}), NewEntries());
    Tick(3, 15);
    EXPECT_EQ((Strings{"S80101/0", "S80101/0", "S80100/0", "S80101/0"}), NewEntries());
    EXPECT_EQ("RA 00000 COSY:STOP 5", Ask("COSY:STOP 5"));
    EXPECT_EQ("Clocks # 2\nCOSY-CLOCK[         3], time=#, startValue=#, STOPPED\n" + ListClockLine(clock, "STOPPED"),
              Dump())
        << "the halt withdraws the PER and stops the clock of the CSTA";
}

// The first wait holds the list, so its CSTA, PER and CSTO are not reached. Clock 2 and its PER
// are set up by the test with the same period (100 is 1.00 s) and sync as the list's element,
// which is why the halt can withdraw the one and stop the other.
TEST_F(ClockElementTest, AHaltWithdrawsPerAndStopsCstaClocksEvenWhenTheyNeverRan)
{
    Send<StartClockSignal>(2, 0);
    Request(Cosy::Action::PER, 2, 100, false, 50);
    Define("5", {"WAIT 5,10.00", "CSTA 5,2,0.00", "PER 5,2,1.00,50", "CSTO 5,2"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    const int32_t clock = ListClock();
    EXPECT_EQ("RA 00000 COSY:STOP 5", Ask("COSY:STOP 5"));
    EXPECT_EQ("Clocks # 2\nCOSY-CLOCK[         2], time=#, startValue=#, STOPPED\n" + ListClockLine(clock, "STOPPED"),
              Dump());
}

// Clock 3 is stopped and clock 9 was never started. Each of the three WCLKs raises 398, and the
// unknown clock adds a 306 before its own, which gives the four events in this order.
TEST_F(ClockElementTest, AWallClockOnAStoppedOrUnknownClockRaises398AndTheListGoesOn)
{
    Define("5", {"CSTA 5,3,0.00", "CSTO 5,3", "WCLK 5,3,1.00,0,80102", "WCLK 5,9,1.00,1", "WCLK 5,3,0.00,1"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    EXPECT_TRUE(Running(0));
    EXPECT_EQ((Strings{"S80102/0"}), NewEntries()) << "the stopped clock sends the sync all the same";
    EXPECT_EQ((Outputs{{1}, {"V398:0", "E306:0", "V398:0", "V398:0"}}), cosyBlock->Sent());
}

// The first WCLK is absolute: from 1.00 s to 2.00 s are 10 ticks. The second is relative, so its 5
// ticks count from the moment it is requested.
TEST_F(ClockElementTest, AWallClockWaitsForItsTimeAndSendsItsSync)
{
    Define("5", {"CSTA 5,4,1.00", "WCLK 5,4,2.00,1,80103", "WCLK 5,4,0.50,0"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    ASSERT_TRUE(WallClocksHeld(1));
    Tick(4, 9);
    EXPECT_EQ((Strings{}), NewEntries());
    Tick(4, 1);
    EXPECT_EQ((Strings{"S80103/0"}), NewEntries());
    // The list must have moved on to its second WCLK before the clock is ticked again, because
    // that one is timed from the clock's value at its start.
    EXPECT_TRUE(WaitUntil([&] { return Ask("COSY:ACT? 5") == "RA 00000 COSY:ACT 5,\"COSY:WCLK 5,4,0.50,0\""; }));
    Tick(4, 5);
    EXPECT_TRUE(Running(0));
    EXPECT_EQ((Outputs{{}, {}}), cosyBlock->Sent());
}

TEST_F(ClockElementTest, TheListTimeOutHaltsABusyListWith308AndTheListNumber)
{
    Define("5", {"TOT 5,0.50", "WAIT 5,10.00"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    ASSERT_TRUE(WallClocksHeld(1)) << "the time-out is armed before the wait";
    // Takes the range offset off again to get the process id that the time-out signal is sent to:
    // a clock 0x40023 would belong to process 0x10023.
    const int32_t list = ListClock() - LIST_CLOCK_OFFSET;
    IntervalTimer* timeout = nullptr;
    for (const ManualTimers::Timer& timer : timers.Timers())
        if (timer.cookie == CosyList::TIMEOUT_COOKIE)
        {
            EXPECT_EQ(500u, timer.timeMs);
            timeout = timer.handle;
        }
    ASSERT_NE(nullptr, timeout);
    // The timers here are run by hand, so the expiry is sent to the list as a signal with the
    // cookie and handle of the timer it set. The 500 is the 0.50 s of the TOT in milliseconds.
    RunInBlock(block, [&] { OSUtil::Send(new TimeOverSignal(CosyList::TIMEOUT_COOKIE, timeout, 500, 1), list); });
    EXPECT_TRUE(Running(0));
    EXPECT_EQ((Outputs{{1}, {"E308:5"}}), cosyBlock->Sent());
}

// The time of an IPAR is absolute (abs=1 in the dump), unlike that of a WAIT (abs=0). The list's
// clock starts at 0, so 1.00 is reached at the tenth tick.
TEST_F(ClockElementTest, AnInstructionWithAWaitTimeGoesWhenTheListsClockReadsIt)
{
    Define("5", {"IPAR 5,1.00,'~FORCE:REPLY \"RA\",0'"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    const int32_t clock = ListClock();
    ASSERT_TRUE(WallClocksHeld(1));
    Tick(clock, 9);
    EXPECT_EQ("Clocks # 1\n" + ListClockLine(clock, "STARTED") + "  WCLK : time=10, sync=0, abs=1 / actionTime=10\n",
              Dump());
    Tick(clock, 1);
    EXPECT_TRUE(Running(0));
}

TEST_F(ClockElementTest, ATimeThatDoesNotFitItsCounterIsRefusedWith502)
{
    ASSERT_EQ("RA 00000 COSY:NEW 5", Ask("COSY:NEW 5"));
    // Clock times are held as signed 32-bit hundredths: 21474836.47 is 2147483647 and just fits,
    // one hundredth more does not, and 42949672.00 is refused although it would fit an unsigned
    // counter. PER takes negative times down to -2147483648. TOT counts unsigned milliseconds:
    // 4294967.29 s gives 4294967290 and fits, 4294967.30 s gives 4294967300 and is past
    // 4294967295.
    const struct
    {
        const char* line;
        const char* code;
    } lines[] = {
        {"COSY:WAIT 5,21474836.47", "RA 00000"},
        {"COSY:WAIT 5,21474836.48", "RE 00502"},
        {"COSY:AT 5,3,42949672.00,1,80100", "RE 00502"},
        {"COSY:WCLK 5,3,30000000.00,1", "RE 00502"},
        {"COSY:CSTA 5,3,21474836.48", "RE 00502"},
        {"COSY:TIME 5,21474836.48", "RE 00502"},
        {"COSY:PER 5,3,-21474836.48,80100", "RA 00000"},
        {"COSY:PER 5,3,-21474836.49,80100", "RE 00502"},
        {"COSY:IPAR 5,21474836.48,'~FORCE:REPLY \"RA\",0'", "RE 00502"},
        {"COSY:TOT 5,4294967.29", "RA 00000"},
        {"COSY:TOT 5,4294967.30", "RE 00502"},
    };
    // Only the start of the answer is compared, as the rest repeats the command.
    for (const auto& each : lines)
        EXPECT_EQ(0u, Ask(each.line).find(each.code)) << each.line;
    // The last number is 3, for the three lines answered with RA: one WAIT, one PER and one TOT.
    EXPECT_EQ("RA 00000 COSY:MEM 528,0,1,3", Ask("COSY:MEM?")) << "only the lines taken are elements";
}

TEST_F(ClockElementTest, TheListingAndDumpShowTheClockElements)
{
    const Strings elements = {"CSTA 5,3,1.50", "AT 5,3,2.00,1,80100", "PER 5,3,-1.00,80101", "WCLK 5,3,3.00,0",
                              "CSTO 5,3",      "TIME 5,0.00",         "WAIT 5,0.05",         "TOT 5,0.00"};
    Define("5", elements);
    FileSystemForcedLines forced;
    EXPECT_EQ("RA 00000 COSY:DUMP 5", Ask("COSY:DUMP 5"));
    // Element 0 is the error element, which points to itself. The defined elements follow from 1,
    // so index 0 is printed with self=1 and next=2, and the eighth and last one still names 9 as
    // its next.
    std::string expected = "COSY:~ERR 5 : self=0, next=0\n";
    for (size_t index = 0; index < elements.size(); ++index)
        expected += "COSY:" + elements[index] + " : self=" + std::to_string(index + 1) + ", next=" +
                    std::to_string(index + 2) + "\n";
    const Strings lines = forced.Get();
    ASSERT_EQ(1u, lines.size());
    // The elements are searched for inside the forced line, which may hold other text around them.
    EXPECT_NE(std::string::npos, lines[0].find(expected)) << lines[0];
}
}  // namespace

namespace
{
// Clearing the clocks takes the request away from both lists. The WAIT ends its list with 399; the
// IPAR raises 398 and its list runs on to the end.
TEST_F(ClockElementTest, AWaitWhoseClockGoesAbortsTheListButAnInstructionIsSentAllTheSame)
{
    Define("5", {"WAIT 5,10.00"});
    Define("6", {"IPAR 6,10.00,'~FORCE:REPLY \"RA\",0'"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    EXPECT_EQ("RA 00000 COSY:STRT 6", Ask("COSY:STRT 6"));
    EXPECT_TRUE(WallClocksHeld(2)) << "both lists wait";
    Send<ClearSig>();
    EXPECT_TRUE(Running(0));
    Outputs outputs = cosyBlock->Sent();
    // The two lists answer on their own threads, so the order of their events is not fixed and
    // they are sorted before the comparison.
    std::sort(outputs.events.begin(), outputs.events.end());
    EXPECT_EQ((Outputs{{1}, {"E399:0", "V398:0"}}), outputs);
}

TEST_F(ClockElementTest, TheTimeOfAListsClockIsTraced)
{
    Define("5", {"WAIT 5,10.00"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    // The list starts its clock on its own thread: the ticks count once it has reached its wait.
    ASSERT_TRUE(WallClocksHeld(1));
    const int32_t clock = ListClock();
    Tick(clock, 3);
    // The ticks reach the clock manager through the peer, the query through the parser and the sequencer:
    // the manager has taken the ticks before the query is sent.
    EXPECT_EQ(30, Time(clock));
    FileSystemForcedLines forced;
    EXPECT_EQ("RA 00000 ~COSY:DBUG:CLIS 5", Ask("~COSY:DBUG:CLIS? 5"));
    // Forced lines of other processes of the core may come before it.
    static const std::string timeLine = "COMA- current time for cosy list is: ";
    std::string traced;
    EXPECT_TRUE(WaitUntil([&] {
        for (const std::string& line : forced.Get())
            if (line.rfind(timeLine, 0) == 0)
                traced = line;
        return !traced.empty();
    }));
    // Three ticks give 30 hundredths. The process id differs from run to run, so the comparison
    // ends before its digits.
    EXPECT_EQ(0u, traced.find(timeLine + "30 (pid=0x")) << traced;
    // List 6 was not defined, so the query is refused.
    EXPECT_EQ("RE 00901 ~COSY:DBUG:CLIS 6", Ask("~COSY:DBUG:CLIS? 6"));
}
}  // namespace

namespace
{
TEST_F(ClockElementTest, StoppingOrDeletingAListThatNeverRanLeavesTheNumberedClocksAlone)
{
    // Number 0 is chosen on purpose for the check: a stop or delete sent with a clock id still at
    // 0 would show here as a stopped or missing clock.
    Send<StartClockSignal>(0, 0);
    Define("7", {});
    EXPECT_EQ("RA 00000 COSY:STOP 7", Ask("COSY:STOP 7"));
    EXPECT_EQ("RA 00000 COSY:DEL 7", Ask("COSY:DEL 7"));
    EXPECT_EQ("Clocks # 1\nCOSY-CLOCK[         0], time=#, startValue=#, STARTED\n", Dump());
}
}  // namespace

namespace
{
// The stop and second start make the current run the second one. A late answer marked with the
// first run must not end the 10.00 s wait now held: after 99 ticks the request has to be there
// still, and the hundredth tick has to end it.
TEST_F(ClockElementTest, AWallClockAnswerOfAnEarlierRunIsDroppedByTheRestartedList)
{
    // A list's runs are counted from 1.
    constexpr int32_t FIRST_RUN = 1;
    Define("5", {"WAIT 5,10.00", "WAIT 5,0.10"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    ASSERT_TRUE(WallClocksHeld(1));
    EXPECT_EQ("RA 00000 COSY:STOP 5", Ask("COSY:STOP 5"));
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    const int32_t clock = ListClock();
    ASSERT_TRUE(WallClocksHeld(1));
    // The first run's wait as discarded by the stop, taken by the list only after its restart.
    RunInBlock(block, [&] {
        // Looks like an answer to the first wait: the same clock and 1000 hundredths for 10.00 s,
        // with a result of 1 as for a time that was reached. Only the run number tells it from an
        // answer to the current wait.
        auto* late = new ActionClockSignal(Cosy::Action::WCLK, clock, 1000, false, 0, 0);
        late->result = 1;
        late->error = ActionClockSignal::ERROR_DONE;
        late->run = FIRST_RUN;
        OSUtil::Send(late, clock - LIST_CLOCK_OFFSET);
    });
    Tick(clock, 99);
    EXPECT_EQ("Clocks # 1\n" + ListClockLine(clock, "STARTED") + "  WCLK : time=100, sync=0, abs=0 / actionTime=100\n",
              Dump());
    // Had the late answer been taken, the list would already stand at its second wait.
    EXPECT_EQ("RA 00000 COSY:ACT 5,\"COSY:WAIT 5,10.00\"", Ask("COSY:ACT? 5"));
    Tick(clock, 1);
    EXPECT_TRUE(WaitUntil([&] { return Ask("COSY:ACT? 5") == "RA 00000 COSY:ACT 5,\"COSY:WAIT 5,0.10\""; }));
    Tick(clock, 1);
    EXPECT_TRUE(Running(0));
    EXPECT_EQ((Outputs{{}, {}}), cosyBlock->Sent());
}
}  // namespace
