/*
 * Checks the clock manager directly, without lists: signals start, set, stop and tick clocks and
 * place AT, PER and WCLK requests, and the peer records the syncs and answers that come back. Most
 * behaviour stands in a table of cases, each a row of steps with the entries expected after every
 * step. The tests below it cover reading times, expiries of old timers, the timers a start sets,
 * and the dump. Times are hundredths of a second and a tick is ten of them.
 */
#include "AbortSignal.h"
#include "Action.h"
#include "ClearSig.h"
#include "ClockTestSupport.h"

namespace
{
// AT and WCLK have a second form for an absolute clock time; the plain forms count from the
// clock's current value. The enum is unscoped so that the case table can use the bare names.
enum Op
{
    START,
    SET,
    STOP,
    TICK,
    AT,
    AT_ABS,
    PER,
    WCLK,
    WCLK_ABS,
    ABORT,
};

// One step on a clock: the time is hundredths (ticks for TICK); expect: the peer's entries it brings.
struct Step
{
    Op op;
    int32_t clock;
    int32_t time;
    int32_t sync;
    Strings expect;
};

// The entries are compared after each step, but events holds what the sender has put out over the
// whole case, in order.
struct Case
{
    const char* what;
    std::vector<Step> steps;
    Strings events;
    // The dump after the steps; empty: not compared.
    const char* dump;
};

class ClockManagerTest : public ClockCoreTest
{
protected:
    // Gives the clock manager a command of its own, ~CLKTEST, so that a test can send it one it
    // does not know. The table is static and outlives this call.
    void MakeProcesses() override
    {
        static const SyntaxTableEntry other[] = {{"~CLKTEST", 99002, "ClockManager", nullptr, 0x400}};
        Parser::registerSyntaxList(1, other);
    }
    void Run(const Step& step)
    {
        switch (step.op)
        {
        case START: Send<StartClockSignal>(step.clock, step.time); break;
        case SET: Send<SetClockSignal>(step.clock, step.time); break;
        case STOP: Send<StopClockSignal>(step.clock, 0); break;
        case TICK: Tick(step.clock, step.time); break;
        case AT:
        // One case serves both forms; the comparison with AT_ABS gives the flag for absolute time.
        case AT_ABS: Request(Cosy::Action::AT, step.clock, step.time, step.op == AT_ABS, step.sync); break;
        case PER: Request(Cosy::Action::PER, step.clock, step.time, false, step.sync); break;
        case WCLK:
        case WCLK_ABS: Request(Cosy::Action::WCLK, step.clock, step.time, step.op == WCLK_ABS, step.sync); break;
        // The clock and time of the step are not used. Both signals of an abort are sent, begin
        // before done.
        case ABORT:
            Send<AbortBegin>();
            Send<AbortDone>();
            break;
        }
    }
};

TEST_F(ClockManagerTest, ActionsFireAtTheirTicksAndRequestsAreAnsweredWithTheirCodes)
{
    // An entry S77/5 is the sync 77; W1/5 is the answer to a WCLK, its result (1 if the time was
    // reached, 0 if not) and then its error code. Times are cut to whole ticks before they are
    // compared or stored: a PER of 105 is 10 ticks and so equals one of 100. A PER of 10 ticks
    // that has fired at 10 and 20 shows actionTime=30. A stop puts due times back to a count from
    // 0: an AT of 10 ticks, already 5 ticks old, shows actionTime=10 again.
    const Case cases[] = {
        {"a relative AT fires once, at the tick that takes the clock from 2.90 s to 3.00 s",
         {{START, 3, 200, 0, {}}, {AT, 3, 100, 77, {}}, {TICK, 3, 9, 0, {}}, {TICK, 3, 1, 0, {"S77/5"}},
          {TICK, 3, 20, 0, {}}},
         {},
         "Clocks # 1\nCOSY-CLOCK[         3], time=#, startValue=#, STARTED\n"},
        {"an absolute AT in the past sends its sync at once and stores nothing",
         {{START, 3, 200, 0, {}}, {AT_ABS, 3, 100, 77, {"S77/5"}}},
         {},
         "Clocks # 1\nCOSY-CLOCK[         3], time=#, startValue=#, STARTED\n"},
        {"an absolute AT in the future fires at its clock time",
         {{START, 3, 0, 0, {}}, {AT_ABS, 3, 150, 78, {}}, {TICK, 3, 14, 0, {}}, {TICK, 3, 1, 0, {"S78/5"}}},
         {},
         nullptr},
        {"a relative AT below one tick fires at the next tick",
         {{START, 3, 0, 0, {}}, {AT, 3, 5, 79, {}}, {TICK, 3, 1, 0, {"S79/5"}}},
         {},
         nullptr},
        {"a PER sends from the first tick at its period on, every period",
         {{START, 3, 0, 0, {}}, {PER, 3, 100, 50, {}}, {TICK, 3, 9, 0, {}}, {TICK, 3, 1, 0, {"S50/5"}},
          {TICK, 3, 9, 0, {}}, {TICK, 3, 1, 0, {"S50/5"}}},
         {},
         "Clocks # 1\nCOSY-CLOCK[         3], time=#, startValue=#, STARTED\n"
         "  PER  : time=10, sync=50 / actionTime=30\n"},
        {"an equal PER is kept once, another sync adds a second one",
         {{START, 3, 0, 0, {}}, {PER, 3, 100, 50, {}}, {PER, 3, 105, 50, {}}, {PER, 3, 100, 51, {}},
          {TICK, 3, 10, 0, {"S50/5", "S51/5"}}},
         {},
         "Clocks # 1\nCOSY-CLOCK[         3], time=#, startValue=#, STARTED\n"
         "  PER  : time=10, sync=50 / actionTime=20\n  PER  : time=10, sync=51 / actionTime=20\n"},
        {"a negative period removes the PER, on an unknown clock without an error",
         {{START, 3, 0, 0, {}}, {PER, 3, 100, 50, {}}, {PER, 3, -100, 50, {}}, {PER, 9, -100, 50, {}},
          {TICK, 3, 10, 0, {}}},
         {},
         "Clocks # 1\nCOSY-CLOCK[         3], time=#, startValue=#, STARTED\n"},
        {"a WCLK on a running clock is answered at its time, after its sync",
         {{START, 3, 0, 0, {}}, {WCLK, 3, 100, 60, {}}, {TICK, 3, 9, 0, {}}, {TICK, 3, 1, 0, {"S60/5", "W1/5"}}},
         {},
         nullptr},
        {"a WCLK whose time has passed is answered at once with error 0",
         {{START, 3, 200, 0, {}}, {WCLK_ABS, 3, 100, 61, {"S61/5", "W1/0"}}},
         {},
         nullptr},
        {"a WCLK on an unknown clock raises 306 and is answered with error 2",
         {{WCLK, 9, 100, 62, {"W0/2"}}, {AT, 9, 100, 63, {}}},
         {"E306:0", "T1", "E306:0", "T1"},
         "Clocks # 0\n"},
        {"a WCLK on a stopped clock sends its sync and is answered with error 3",
         {{START, 3, 0, 0, {}}, {STOP, 3, 0, 0, {}}, {WCLK, 3, 100, 63, {"S63/5", "W0/3"}}},
         {},
         "Clocks # 1\nCOSY-CLOCK[         3], time=#, startValue=#, STOPPED\n"},
        {"a stop keeps AT and PER due again at their time and answers held WCLKs as discarded",
         {{START, 3, 0, 0, {}}, {AT, 3, 100, 70, {}}, {PER, 3, 50, 71, {}}, {WCLK, 3, 200, 72, {}},
          {TICK, 3, 5, 0, {"S71/5"}}, {STOP, 3, 0, 0, {"W0/5"}}, {TICK, 3, 5, 0, {}}},
         {},
         "Clocks # 1\nCOSY-CLOCK[         3], time=#, startValue=#, STOPPED\n"
         "  AT   : time=10, sync=70, abs=0 / actionTime=10\n  PER  : time=5, sync=71 / actionTime=5\n"},
        {"a set discards held WCLKs and keeps the clock running",
         {{START, 3, 0, 0, {}}, {WCLK, 3, 100, 0, {}}, {SET, 3, 500, 0, {"W0/5"}}, {TICK, 3, 1, 0, {}}},
         {},
         "Clocks # 1\nCOSY-CLOCK[         3], time=#, startValue=#, STARTED\n"},
        {"the abort's begin deletes the clocks of list elements only",
         {{START, 7, 0, 0, {}}, {START, 0x40023, 0, 0, {}}, {WCLK, 7, 100, 0, {}}, {ABORT, 0, 0, 0, {"W0/5"}}},
         {},
         "Clocks # 1\nLIST-CLOCK[   0x40023], time=#, startValue=#, STARTED\n"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.what);
        // The loop has to bind by reference: the message below gets the step number by subtracting
        // the start of the vector from the step's address.
        for (const Step& step : each.steps)
        {
            Run(step);
            EXPECT_EQ(step.expect, NewEntries()) << "step " << (&step - each.steps.data());
        }
        EXPECT_EQ(each.events, sender.Outputs());
        if (each.dump != nullptr)
        {
            EXPECT_EQ(each.dump, Dump());
        }
        // The cases share one clock manager, and many leave clock 3 running, which would show in
        // the next case's dump.
        Send<ClearSig>();
        // Clearing can itself answer requests still held, so the entries are drained after it;
        // otherwise they would count for the first step of the next case.
        NewEntries();
        sender.Clear();
    }
}

// 155 is cut to 15 ticks, so 150 is read back and 180 after three more. The second start sets the
// running clock to 20, and the two ticks after the stop must leave it there.
TEST_F(ClockManagerTest, TimesAreReadBackInWholeTicks)
{
    Send<StartClockSignal>(4, 155);
    EXPECT_EQ(150, Time(4)) << "1.55 s is 15 ticks";
    Tick(4, 3);
    EXPECT_EQ(180, Time(4));
    Send<StartClockSignal>(4, 20);
    EXPECT_EQ(20, Time(4)) << "a start of a running clock only sets it";
    EXPECT_EQ(0, Time(5)) << "unknown";
    Send<StopClockSignal>(4, 0);
    Tick(4, 2);
    EXPECT_EQ(20, Time(4)) << "a stopped clock does not count";
}

// Expiries may still be queued when their timer is stopped, and must not move the clock after a
// restart. Tick with a handle delivers them as if from that old timer, ten each time, which would
// be enough to fire the AT of 100.
TEST_F(ClockManagerTest, OnlyTheExpiriesOfAClocksCurrentTimerCount)
{
    Send<StartClockSignal>(3, 0);
    IntervalTimer* first = TimerOf(3);
    Request(Cosy::Action::AT, 3, 100, false, 80);
    Send<StopClockSignal>(3, 0);
    Send<StartClockSignal>(3, 0);
    Tick(3, 10, first);
    EXPECT_EQ((Strings{}), NewEntries()) << "queued expiries of the stopped timer";
    EXPECT_NE(first, TimerOf(3));
    // Nine ticks of the current timer leave the AT one short of its time. If any of the ten old
    // expiries had counted, its sync would be among the entries read at the end.
    Tick(3, 9);
    // Clears the clock together with its AT, so the next start makes a new clock 3. The old handle
    // must not count for that one either.
    Send<ClearSig>();
    Send<StartClockSignal>(3, 0);
    Tick(3, 10, first);
    EXPECT_EQ(0, Time(3)) << "a clock made again under the same id";
    Request(Cosy::Action::AT, 3, 100, false, 81);
    Tick(3, 10);
    // This takes in everything since the first check, so it shows as well that sync 80 was not
    // sent before or by the clearing.
    EXPECT_EQ((Strings{"S81/5"}), NewEntries());
}

TEST_F(ClockManagerTest, EveryStartTakesItsFirstTickOnAOneShotOfTwoPeriodsThenTicksEveryPeriod)
{
    // The clock's timers as (period, repetition), in the order they were set.
    auto timersOf = [&](int32_t clock) {
        // The round trip of the query makes sure that the manager has set its timers before they
        // are read; the value is not needed.
        Time(clock);
        std::vector<std::pair<uint32_t, int32_t>> set;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (timer.cookie == static_cast<uint32_t>(clock))
                set.emplace_back(timer.timeMs, timer.repetition);
        return set;
    };
    using Set = std::vector<std::pair<uint32_t, int32_t>>;
    Send<StartClockSignal>(3, 0);
    // A period is 100 ms, so the first timer runs once for 200 ms. Its expiry still counts as a
    // single tick: the clock reads 10 after it, not 20.
    EXPECT_EQ((Set{{200, 1}}), timersOf(3));
    // An AT of 30 is three ticks: the one-shot gives the first, the periodic timer the other two.
    Request(Cosy::Action::AT, 3, 30, false, 82);
    Tick(3, 1);
    EXPECT_EQ((Set{{200, 1}, {100, -1}}), timersOf(3)) << "the first tick sets the periodic timer";
    EXPECT_EQ(10, Time(3));
    Tick(3, 1);
    EXPECT_EQ((Strings{}), NewEntries());
    Tick(3, 1);
    EXPECT_EQ((Strings{"S82/5"}), NewEntries());
    EXPECT_EQ((Set{{200, 1}, {100, -1}}), timersOf(3)) << "later ticks keep the periodic timer";
    Send<StopClockSignal>(3, 0);
    Send<StartClockSignal>(3, 0);
    // The timers are a record of all that were set, so those of the first start stay in front of
    // the new one-shot.
    EXPECT_EQ((Set{{200, 1}, {100, -1}, {200, 1}}), timersOf(3)) << "a restart begins with the one-shot again";
    Tick(3, 2);
    EXPECT_EQ(20, Time(3)) << "the start sets the value";
}

// Clock 12 is started second but listed first, so the dump goes by id and not by order of start.
// Numbered clocks are printed in decimal and list clocks in hex. With the clock at 0, the absolute
// WCLK of 300 and the relative AT of 100 are due at ticks 30 and 10.
TEST_F(ClockManagerTest, TheDebugQueryWritesTheDumpAndOtherCommandsAreRefused)
{
    Send<StartClockSignal>(0x40023, 0);
    Send<StartClockSignal>(12, 0);
    Request(Cosy::Action::WCLK, 12, 300, true, 9);
    Request(Cosy::Action::AT, 12, 100, false, 8);
    Request(Cosy::Action::PER, 12, 200, false, 7);
    EXPECT_EQ("Clocks # 2\nCOSY-CLOCK[        12], time=#, startValue=#, STARTED\n"
              "  WCLK : time=30, sync=9, abs=1 / actionTime=30\n"
              "  AT   : time=10, sync=8, abs=0 / actionTime=10\n"
              "  PER  : time=20, sync=7 / actionTime=20\n"
              "LIST-CLOCK[   0x40023], time=#, startValue=#, STARTED\n",
              Dump());
    // Has to exist before the command is sent, to catch the line the manager writes when it
    // refuses it.
    FileSystemForcedLines forced;
    EXPECT_EQ("RE 00909 ~CLKTEST", Ask("~CLKTEST"));
    EXPECT_EQ((Strings{"CLKM- Unknown Instruction :("}), forced.Get());
}
}  // namespace
