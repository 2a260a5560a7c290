#include "AbortSignal.h"
#include "AnalysisRepeater.h"
#include "CosyManager.h"
#include "DeInitSignal.h"
#include "ListSignal.h"
#include "MoccaTestSupport.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "StartInternalSignal.h"
#include "StopInternalSignal.h"
#include "TimeOverSignal.h"
#include "TraceOS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Records what the block's sequencer is asked ("start -16 end 7", "stop -16") and frees the requests.
class FakeSequencer : public CosyManager
{
public:
    // The process is killed before the members are destroyed, because its thread uses the mutex,
    // the list and the counter.
    ~FakeSequencer() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        if (auto* start = signalCast<StartInternalSignal>(signal))
            add("start " + start->getSelector() + " end " + std::to_string(start->getEndSync()));
        else if (auto* stop = signalCast<StopInternalSignal>(signal))
            add("stop " + stop->getSelector());
        else if (signalCast<OtherSig>(signal) != nullptr)
            ++markers;  // the test's marker: every request sent before it has been recorded
        else
        {
            // These signals are left to handleSystemSignal and must not reach the free below.
            handleSystemSignal(signal);
            return;
        }
        signal->free();
    }
    // The requests, counting every one sent to the sequencer before.
    Strings Requests()
    {
        // The count is read before the marker is sent; read afterwards, it could already include
        // the marker and the wait would never be satisfied.
        const int before = markers;
        OSUtil::Send(new OtherSig(), GetPid());
        EXPECT_TRUE(WaitUntil([&] { return markers > before; }));
        std::lock_guard<std::mutex> guard(mutex);
        return requests;
    }

private:
    void add(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex);
        requests.push_back(text);
    }
    std::mutex mutex;
    Strings requests;
    // Atomic because the process thread raises it while the test thread reads it without the
    // mutex.
    std::atomic<int> markers{0};
};

// The sync numbers sent while it lives, by any thread, in order.
class SentSyncs
{
public:
    SentSyncs()
    {
        // Set before the resolver is installed and cleared after it is removed, so that Resolve
        // has an object to record into for as long as it can be called.
        Instance() = this;
        SyncSignal::setSyncResolver(&Resolve);
    }
    ~SentSyncs()
    {
        SyncSignal::setSyncResolver(nullptr);
        Instance() = nullptr;
    }
    std::vector<int32_t> Numbers()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return numbers;
    }

private:
    // The resolver is a static function without context and finds its object through this pointer,
    // so one SentSyncs may live at a time.
    static SentSyncs*& Instance()
    {
        static SentSyncs* syncs = nullptr;
        return syncs;
    }
    static int32_t Resolve(SyncSignal& sync)
    {
        // Syncs numbered 0 are not recorded; Send below likewise treats 0 as no completion sync.
        if (sync.getSyncNumber() != 0)
        {
            std::lock_guard<std::mutex> guard(Instance()->mutex);
            Instance()->numbers.push_back(sync.getSyncNumber());
        }
        return 0;  // recorded, then freed
    }
    std::mutex mutex;
    std::vector<int32_t> numbers;
};

// The completion syncs alive, counted by the signal statistics, which are on while it lives. Made
// before the test's first sync.
class LiveSyncs
{
public:
    LiveSyncs() { TraceOS::SetSwitch(true); }
    ~LiveSyncs() { TraceOS::SetSwitch(false); }
    LiveSyncs(const LiveSyncs&) = delete;
    LiveSyncs& operator=(const LiveSyncs&) = delete;

    int32_t Count() const { return TraceOS::GetLiveCount(SyncSignal::CLASS_ID) - base; }

private:
    // This initializer runs before the constructor body switches the statistics on. Count is
    // relative to it, so syncs counted earlier do not disturb a test.
    const int32_t base = TraceOS::GetLiveCount(SyncSignal::CLASS_ID);
};

// A command as the parser or the sequencer hands it to the repeater: token, arguments, completion sync.
struct Command
{
    int32_t token;
    std::vector<ParElem*> arguments;
    int32_t sync = 0;
};

ParElem* Minutes(double value)
{
    // Both the value and the element have two decimals, so 1.5 is handed over as 1.50 minutes.
    return new ParElemFixed(FixedPoint(value, 2), ParElem::DIR_INOUT, false, 1, false, 2);
}
ParElem* Int(int32_t value)
{
    return new ParElemInt(value, ParElem::DIR_INOUT, false, 1, false);
}
// An argument for the repeater to fill in: it starts at 0, is marked as not given, and is read
// back by its index in Send.
ParElem* OutInt()
{
    auto* element = new ParElemInt(0, ParElem::DIR_OUT, false, 1, false);
    element->setGiven(false);
    return element;
}
ParElem* OutMinutes()
{
    auto* element = new ParElemFixed(FixedPoint(0.0, 2), ParElem::DIR_OUT, false, 1, false, 2);
    element->setGiven(false);
    return element;
}

// The head owns the second element, the second owns the third and so on, so freeing the head frees
// the chain. An empty list gives null, as for the commands without arguments.
std::unique_ptr<ParElem> ChainOf(const std::vector<ParElem*>& elements)
{
    std::unique_ptr<ParElem> head;
    ParElem* last = nullptr;
    for (ParElem* element : elements)
    {
        if (last == nullptr)
            head.reset(element);
        else
            last->setNext(std::unique_ptr<ParElem>(element));
        last = element;
    }
    return head;
}

// The repeater in a block of its own with a fake sequencer and stand-ins for the parser and the run
// timer, through the INIT phases 1 to 6; its timers are the test's.
class AnalysisRepeaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        block = OSUtil::CreateBlock("RepeaterBlock", 0, "", true);
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("RepeaterCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<StandInProcess>("Parser");
            runTimer = std::make_unique<StandInProcess>("RunTimer");
            listUnit = std::make_unique<StandInListUnit>();
            repeater = std::make_unique<AnalysisRepeater>();
            AppProcess::SetInitSignal(nullptr);
            sequencer = std::make_unique<FakeSequencer>();
            parser->onSignal = [&](SigBase* signal) {
                if (auto* instruction = signalCast<InstructionSignal>(signal))
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    instructions.push_back(instruction->getInstruction() + (instruction->getNoAnswer() ? "" : " (answer)"));
                }
            };
            runTimer->onSignal = [&](SigBase* signal) {
                if (auto* registration = signalCast<RunTimerRegisterSignal>(signal))
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    registrations.push_back(std::to_string(registration->getKind()) + ":" +
                                            std::to_string(registration->getNotifyAtStart()) +
                                            std::to_string(registration->getNotifyAtStop()) + ":" +
                                            std::to_string(registration->getAcknowledge()));
                }
            };
            for (AppProcess* process : std::initializer_list<AppProcess*>{parser.get(), runTimer.get(), listUnit.get(),
                                                                          sequencer.get(), repeater.get()})
                process->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void TearDown() override
    {
        // The repeater goes first, while the processes it sends to still exist. The INIT signal,
        // the core and the block outlive the processes and follow at the end.
        RunInBlock(block, [&] {
            repeater.reset();
            sequencer.reset();
        });
        listUnit.reset();
        runTimer.reset();
        parser.reset();
        initSignal->free();
        core.reset();
        OSUtil::KillBlock(block);
    }

    // Hands the command to the repeater from a process of the block and answers the returned command's
    // reply code and acknowledge ("0/1"), and " sync" when it still carries its completion sync for the
    // issuer to send; outputs, when given, receives the five ACT:TARP? answers.
    std::string Send(const Command& command, std::vector<double>* outputs = nullptr)
    {
        // This text stays when no answer arrives in time, so the caller's comparison fails with a
        // readable message.
        std::string result = "no answer";
        RunInBlock(block, [&] {
            auto* signal = new TotabSignal(command.token);
            signal->setOriginAnalysis();
            signal->setArgList(ChainOf(command.arguments));
            // A sync of 0 leaves the command without a completion sync, and " sync" can then not
            // be expected in its answer.
            if (command.sync != 0)
                signal->setSyncSignal(new SyncSignal(true, command.sync, 0));
            OSUtil::Send(signal, repeater->GetPid());
            SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(5000);
            if (answer == nullptr)
                return;
            result = std::to_string(answer->getReplyCode()) + "/" + std::to_string(answer->getAck());
            if (answer->getSyncSignal() != nullptr && answer->getSyncSignal()->getSyncNumber() != 0)
                result += " sync";
            if (outputs != nullptr)
            {
                // The first three answers are integers: analyses started, analyses left and the id
                // of the series. The last two are fixed-point minutes.
                for (uint32_t index = 0; index < 3; ++index)
                    outputs->push_back(answer->getInt(index, 0));
                for (uint32_t index = 3; index < 5; ++index)
                    outputs->push_back(answer->getFixedPoint(index, 0).toDouble());
            }
        });
        return result;
    }
    // The tokens used here are 10930 to start a series, 10931 to stop it, 10932 for the repetition
    // wait, 10933 for the minimum pause, 10934 for the state and 10935 for the map.
    std::string Start(double repTime, double pause, int32_t count, int32_t id, int32_t sync = 0)
    {
        return Send({10930, {Minutes(repTime), Minutes(pause), Int(count), Int(id)}, sync});
    }
    std::string Wait(int32_t endSync, int32_t sync) { return Send({10932, {Int(endSync)}, sync}); }
    std::string WaitMinimum(int32_t sync) { return Send({10933, {}, sync}); }
    // Also used as a barrier: the repeater takes its signals in turn, so its answer means that
    // those sent before have been handled.
    std::vector<double> State()
    {
        std::vector<double> outputs;
        EXPECT_EQ("0/1", Send({10934, {OutInt(), OutInt(), OutInt(), OutMinutes(), OutMinutes()}}, &outputs));
        return outputs;
    }
    // A signal to the repeater from the block, handled when it returns.
    void Notify(SigBase* signal)
    {
        RunInBlock(block, [&] { OSUtil::Send(signal, repeater->GetPid()); });
        (void)State();
    }
    RunTimerNotificationSignal* AnalysisStart() { return new RunTimerAnalysisStartSignal(0, 0, 0, 0, 0, 0, 0, 0); }
    RunTimerNotificationSignal* AnalysisStop() { return new RunTimerAnalysisStopSignal(0, 0, 0, 0, 0, 0, 0, 0); }
    // Expires timer n of those set so far.
    void Expire(size_t n)
    {
        // The signal carries the recorded cookie and handle, by which the repeater can tell a
        // running timer from a replaced or cancelled one. An n beyond the timers set so far makes
        // at() throw.
        const ManualTimers::Timer timer = timers.Timers().at(n);
        Notify(new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1));
    }
    // A series whose two timers run, each holding the completion sync of its wait.
    void HoldBothSyncs(int32_t waitSync, int32_t minimumSync)
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_EQ("0/1", Start(2.0, 1.0, 5, 1));
        // Without a recent analysis stop the minimum wait would complete at once and hold no sync.
        Notify(AnalysisStop());
        ASSERT_EQ("0/1", Wait(80060, waitSync));
        ASSERT_EQ("0/1", WaitMinimum(minimumSync));
    }
    // The lines of a LIST job for the repeater's keyword.
    Strings List()
    {
        Strings lines;
        RunInBlock(block, [&] {
            auto* job = new ListSignal();
            job->addJob(repeater->GetPid(), AnalysisRepeater::LISTING, "");
            (void)job->nextJob();
            OSUtil::Send(job, repeater->GetPid());
            SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(5000);
            // A missing answer leaves the list empty, and the comparison with the expected lines
            // fails.
            for (uint32_t index = 0; answer != nullptr && index < answer->lineCount(); ++index)
                lines.push_back(answer->line(index));
        });
        return lines;
    }
    Strings Instructions()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return instructions;
    }
    Strings Registrations()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return registrations;
    }

    // Declared ahead of the processes, so that these recorders are destroyed after them.
    PanicRecorder panics;
    ManualTimers timers;
    SentSyncs syncs;
    int32_t block = 0;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<StandInProcess> parser;
    std::unique_ptr<StandInProcess> runTimer;
    std::unique_ptr<StandInListUnit> listUnit;
    std::unique_ptr<FakeSequencer> sequencer;
    std::unique_ptr<AnalysisRepeater> repeater;
    // The mutex and the two lists are declared after the processes that write to them, so they
    // would be destroyed first. The resets in TearDown end those processes while the three still
    // exist.
    std::mutex mutex;
    Strings instructions;
    Strings registrations;
};

TEST_F(AnalysisRepeaterTest, StartUpDefinesListMinus16AndRegistersForRunsAndAnalyses)
{
    // The list itself contains the wait with 80060, the end sync that the tests below hand to Wait
    // in the same way.
    EXPECT_EQ((Strings{"COSY:NEW  -16", "COSY:CLR  -16, 80060", "COSY:CLR  -16, 80061",
                       "COSY:IPAR -16,'TARP:WAIT 80060', 80061", "COSY:IFN  -16, 80060", "COSY:ISEQ -16,'TARP:WMIN'",
                       "COSY:ISEQ -16, 'STRT'", "COSY:SYNC -16, 80061", "COSY:DCPO -16", "COSY:FI   -16"}),
              Instructions());
    // Kind:start,stop:acknowledge; runs at start only without acknowledge, analyses at both with one.
    EXPECT_EQ((Strings{"1:10:0", "0:11:1"}), Registrations());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(AnalysisRepeaterTest, ASeriesCountsItsAnalysesAndTheLastWaitEndsItWithTheEndSync)
{
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0}), State());
    // The start's own sync is neither returned nor held: 4711 goes to the sequencer as the end
    // sync of list -16.
    EXPECT_EQ("0/1", Start(1.0, 0.5, 3, 7, 4711));
    EXPECT_EQ((Strings{"start -16 end 4711"}), sequencer->Requests());
    std::vector<double> state = State();
    EXPECT_EQ((std::vector<double>{0, 3, 7}), std::vector<double>(state.begin(), state.begin() + 3));
    EXPECT_EQ(0.5, state[4]);  // no timer runs: the pause
    // An analysis start moves one analysis from left to done, so after three of them 0 done and 3
    // left have become 3 done and 0 left.
    for (int i = 0; i < 3; ++i)
        Notify(AnalysisStart());
    state = State();
    EXPECT_EQ((std::vector<double>{3, 0, 7}), std::vector<double>(state.begin(), state.begin() + 3));
    // No analysis is left, so the wait sets no timer. It sends the end sync 80060 given as its
    // argument, returns its own sync 501 to the issuer and resets the state to zeros.
    EXPECT_EQ("0/1 sync", Wait(80060, 501));
    EXPECT_TRUE(timers.Timers().empty());
    EXPECT_EQ((std::vector<int32_t>{80060}), syncs.Numbers());
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0}), State());
    // Without a series every command does nothing and completes at once.
    EXPECT_EQ("0/1 sync", Wait(80060, 502));
    EXPECT_EQ("0/1 sync", WaitMinimum(503));
    EXPECT_EQ("0/1", Send({10931, {}}));
    EXPECT_TRUE(timers.Timers().empty());
    EXPECT_EQ((std::vector<int32_t>{80060}), syncs.Numbers());
}

TEST_F(AnalysisRepeaterTest, TheRepetitionTimerHoldsTheWaitsSyncUntilItExpires)
{
    ASSERT_EQ("0/1", Start(1.5, 0.5, 2, 1));
    // The answer lacks " sync" because the repeater has kept 611 for the timer to send.
    EXPECT_EQ("0/1", Wait(80060, 611));
    ASSERT_EQ(1u, timers.Timers().size());
    // 1.5 minutes times 60000 are 90000 ms. Cookie 0 belongs to the repetition timer and cookie 1
    // to that of the minimum pause.
    EXPECT_EQ(90000u, timers.Timers()[0].timeMs);
    EXPECT_EQ(0u, timers.Timers()[0].cookie);
    EXPECT_EQ(1, timers.Timers()[0].repetition);
    EXPECT_TRUE(syncs.Numbers().empty());
    // While a timer runs, the last state value is the time remaining and not the pause of 0.5. The
    // range leaves 0.05 minutes, or 3 seconds, for the time that passes between the two commands.
    const double remaining = State()[4];
    EXPECT_TRUE(remaining > 1.45 && remaining <= 1.5) << remaining;
    Expire(0);
    EXPECT_EQ((std::vector<int32_t>{611}), syncs.Numbers());
    // A second expiry of the same timer finds no held sync and sends nothing.
    Expire(0);
    EXPECT_EQ((std::vector<int32_t>{611}), syncs.Numbers());
}

TEST_F(AnalysisRepeaterTest, TheMinimumPauseWaitsOnlyAfterARecentAnalysisStop)
{
    ASSERT_EQ("0/1", Start(2.0, 1.0, 5, 1));
    // No analysis has stopped yet: the command completes at once.
    EXPECT_EQ("0/1 sync", WaitMinimum(701));
    EXPECT_TRUE(timers.Timers().empty());
    // After the stop the same command sets a timer and keeps sync 702, where 701 was returned at
    // once.
    Notify(AnalysisStop());
    EXPECT_EQ("0/1", WaitMinimum(702));
    ASSERT_EQ(1u, timers.Timers().size());
    EXPECT_EQ(60000u, timers.Timers()[0].timeMs);  // the full pause
    EXPECT_EQ(1u, timers.Timers()[0].cookie);
    EXPECT_TRUE(syncs.Numbers().empty());
    Expire(0);
    EXPECT_EQ((std::vector<int32_t>{702}), syncs.Numbers());
}

TEST_F(AnalysisRepeaterTest, EachTimerKeepsItsOwnHandleAndAReplacedWaitSendsNothing)
{
    ASSERT_EQ("0/1", Start(2.0, 1.0, 5, 1));
    Notify(AnalysisStop());
    // Timer 0 holds 801 and timer 1 holds 802. The second Wait sets timer 2 with 803 in place of
    // timer 0, and 801 is then never sent.
    EXPECT_EQ("0/1", Wait(80060, 801));
    EXPECT_EQ("0/1", WaitMinimum(802));
    EXPECT_EQ("0/1", Wait(80060, 803));
    ASSERT_EQ(3u, timers.Timers().size());
    EXPECT_TRUE(timers.Timers()[0].killed);  // the replaced repetition timer
    EXPECT_FALSE(timers.Timers()[1].killed);
    // The replaced timer's late expiry is dropped; the other two complete their own waits.
    Expire(0);
    EXPECT_TRUE(syncs.Numbers().empty());
    Expire(1);
    Expire(2);
    EXPECT_EQ((std::vector<int32_t>{802, 803}), syncs.Numbers());
}

TEST_F(AnalysisRepeaterTest, StopAndAbortCancelBothTimersAndDropTheHeldSyncs)
{
    LiveSyncs live;
    for (bool abort : {false, true})
    {
        SCOPED_TRACE(abort);
        // Both rounds use one fixture, and cancelled timers stay in the list. The first round's
        // timers are 0 and 1, the second's 2 and 3.
        const size_t before = timers.Timers().size();
        HoldBothSyncs(901, 902);
        EXPECT_EQ(2, live.Count());
        if (abort)
            Notify(new AbortBegin());
        else
            EXPECT_EQ("0/1", Send({10931, {}}));
        ASSERT_EQ(before + 2, timers.Timers().size());
        EXPECT_TRUE(timers.Timers()[before].killed);
        EXPECT_TRUE(timers.Timers()[before + 1].killed);
        EXPECT_EQ(0, live.Count()) << "the held syncs are deleted";
        // The requests pile up over both rounds, so the last one is compared: after the start of
        // the series comes the stop of its list.
        EXPECT_EQ("stop -16", sequencer->Requests().back());
        // A late expiry may still be under way when a timer is cancelled; it must find no sync to
        // send and leave the state at zeros.
        Expire(before);
        Expire(before + 1);
        EXPECT_TRUE(syncs.Numbers().empty());
        EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0}), State());
    }
}

TEST_F(AnalysisRepeaterTest, TheShutDownCancelsBothTimersAndDeletesTheHeldSyncs)
{
    LiveSyncs live;
    HoldBothSyncs(951, 952);
    EXPECT_EQ(2, live.Count());
    // Phase 6 alone is run. The DEINIT signal takes over the process ids of the INIT signal to
    // reach the same processes, and it is freed here once the phase is done.
    RunInBlock(block, [&] {
        auto* deInit = new DeInitSignal(block, 0);
        deInit->copyPids(initSignal);
        runDeInitPhase(6, deInit);
        deInit->free();
    });
    ASSERT_EQ(2u, timers.Timers().size());
    EXPECT_TRUE(timers.Timers()[0].killed);
    EXPECT_TRUE(timers.Timers()[1].killed);
    EXPECT_EQ(0, live.Count()) << "the held syncs are deleted";
    // Expire ends with a state query, so the repeater must still answer commands after this phase.
    Expire(0);
    Expire(1);
    EXPECT_TRUE(syncs.Numbers().empty());
}

TEST_F(AnalysisRepeaterTest, TimesTheTimerCannotHoldAreRefused)
{
    struct Case
    {
        double repTime;
        double pause;
        std::string answer;
    };
    // 71582.78 minutes are the most milliseconds a 32-bit timer holds.
    const Case cases[] = {{71582.78, 0.5, "0/1"}, {71582.79, 0.5, "502/0"}, {1.0, 715827.0, "502/0"}};
    // 71582.78 times 60000 is 4294966800, just within the 32-bit limit of 4294967295, while
    // 71582.79 gives 4294967400 and is refused. The last row shows that the pause is checked as
    // well as the repetition time.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.repTime);
        EXPECT_EQ(c.answer, Start(c.repTime, c.pause, 1, 1));
    }
    // The refused starts have left the series of the first row in place, so this wait sets the
    // timer with its 4294966800 ms.
    EXPECT_EQ("0/1", Wait(80060, 1));
    ASSERT_EQ(1u, timers.Timers().size());
    EXPECT_EQ(4294966800u, timers.Timers()[0].timeMs);
}

TEST_F(AnalysisRepeaterTest, TheMapTakesSyncsBelow70000AndFrom80000To89998)
{
    struct Case
    {
        int32_t sync;
        std::string answer;
    };
    // The rows stand on both sides of the limits: 69999 and 70000, 79999 and 80000, 89998 and
    // 89999. Reply code 502 without acknowledge is the refusal.
    const Case cases[] = {{0, "0/1"},        {69999, "0/1"},     {70000, "502/0"}, {75000, "502/0"},
                          {79999, "502/0"}, {80000, "0/1"},     {80005, "0/1"},   {89998, "0/1"},
                          {89999, "502/0"}, {90000, "502/0"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, Send({10935, {Int(c.sync)}})) << c.sync;
    // A token that the repeater does not know comes back with neither an error code nor an
    // acknowledge, which sets it apart from a refusal.
    EXPECT_EQ("0/0", Send({10999, {}}));
}
}  // namespace

namespace
{
TEST_F(AnalysisRepeaterTest, TheListingSetsUpTheSeriesAndItsMapAgain)
{
    // Without a series the listing still has its STRT, STOP and MAP lines, with zeros for the
    // values.
    EXPECT_EQ((Strings{"TARP", "// Timed Analysees RePetitions:", "TARP:STRT 0.00,0.00,0,0", "TARP:STOP", "TARP:MAP 0"}),
              List());
    // The values return in the order of the start's arguments, times with two decimals: 12.5 and
    // 0.25 are listed as 12.50 and 0.25, followed by count 4 and id 9. The map command adds its
    // sync to the last line.
    ASSERT_EQ("0/1", Start(12.5, 0.25, 4, 9));
    ASSERT_EQ("0/1", Send({10935, {Int(80005)}}));
    EXPECT_EQ((Strings{"TARP", "// Timed Analysees RePetitions:", "TARP:STRT 12.50,0.25,4,9", "TARP:STOP",
                       "TARP:MAP 80005"}),
              List());
}
}  // namespace
