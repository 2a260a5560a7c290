/*
 * Checks how a device process hands signals, init phases, aborts and dump requests to its devices,
 * using devices that log the calls made to them. Devices are built before the DeviceHost that
 * points to them, so the host goes first at the end of a test. Signals reach the host either from
 * code run in another process of its block, which also receives the answers, or through the host's
 * requester. Device logs are compared as whole lists, so a missing, extra or misplaced call fails
 * the test.
 */
#include "OpSeqDeviceTestSupport.h"

#include "AbortSignal.h"
#include "DeInitSignal.h"
#include "EventSignal.h"
#include "ListSignal.h"
#include "OpSeqActionDumpState.h"
#include "OpSeqActionLocked.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "TagDataCmdSig.h"
#include "TagEventSig.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// A device that takes the command tokens it is given and records every call of its host as
// "<name>:<call>". A device named "Late" postpones the init until an event reaches it. Runs on its
// host's thread; any thread reads the log.
class RoutingDevice : public OpSeqDeviceGeneric
{
public:
    RoutingDevice(const char* name, std::vector<int32_t> tokens, bool keeps)
        : OpSeqDeviceGeneric(true, 1, name, true, keeps), tokens(std::move(tokens))
    {
    }
    // The commands it kept go with it.
    ~RoutingDevice() override
    {
        for (TotabSignal* command : kept)
            command->free();
    }

    void doAction(uint32_t, bool) override {}
    bool handleTotabSignal(TotabSignal* signal) override
    {
        // The offer is logged before the token is looked up, so a refused command shows in the log
        // too. A taken command is put aside only when keepsTotabSignal() says so; otherwise it is
        // left to the host.
        const bool taken = offer("totab", signal->getToken());
        if (taken && keepsTotabSignal())
            kept.push_back(signal);
        return taken;
    }
    bool handleTimePatternSig(TimePatternSig* signal) override { return offer("pattern", signal->getToken()); }
    bool handleListSignal(ListSignal* signal) override
    {
        // Lists are matched by token 0: a device with {5, 0} takes them, one with {} refuses them.
        // The device that takes a list sends it back itself.
        add("list");
        if (!takes(0))
            return false;
        signal->returnToRequester();
        return true;
    }
    void handleTagEventSig(TagEventSig*) override { add("tagEvent"); }
    void handleTagDataCmdSig(TagDataCmdSig*) override { add("tagData"); }
    void handleEvent(EventSignal*) override
    {
        add("event");
        if (waiting)
        {
            // Cleared before the init goes on, so that a later event does not continue it a second
            // time. The event's type and number play no part here.
            waiting = false;
            continuePostPonedInit();
        }
    }
    void initPhase1(InitSignal* signal) override
    {
        add("init1");
        OpSeqDeviceGeneric::initPhase1(signal);
    }
    void initPhase2(InitSignal*) override { add("init2"); }
    void deinitPhase1(DeInitSignal*) override { add("deinit1"); }
    bool postponeInit(InitSignal*) override
    {
        add("postpone");
        waiting = std::string(getName()) == "Late";
        return waiting;
    }
    void abortStart() override
    {
        add("abortStart");
        OpSeqDeviceGeneric::abortStart();
    }
    void abortDone() override
    {
        add("abortDone");
        OpSeqDeviceGeneric::abortDone();
    }

    Lines Log()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return log;
    }

private:
    bool takes(int32_t token) const { return std::find(tokens.begin(), tokens.end(), token) != tokens.end(); }
    bool offer(const char* what, int32_t token)
    {
        add(std::string(what) + std::to_string(token));
        return takes(token);
    }
    void add(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(mutex);
        log.push_back(std::string(getName()) + ":" + call);
    }

    std::vector<int32_t> tokens;
    std::vector<TotabSignal*> kept;
    bool waiting = false;
    std::mutex mutex;
    Lines log;
};

TotabSignal* Command(int32_t token)
{
    // The caller owns the command until it sends it. The instruction carries the token, so
    // Command(9) can be recognised as CMD9 in a panic text.
    auto* command = new TotabSignal(token);
    command->setInstruction("CMD%d", static_cast<int>(token));
    return command;
}

// First takes 5 and lists and keeps nothing; Second takes 5 and 6 and keeps them. So command 5
// stops at First, 6 gets past it to Second, and 9 is refused by both.
TEST(OpSeqDeviceProcess, SignalsAreOfferedInDeviceOrderAndOnlyTakenCommandsGoBack)
{
    PanicRecorder panics;
    RoutingDevice first("First", {5, 0}, false);
    RoutingDevice second("Second", {5, 6}, true);
    DeviceHost host({&first, &second});
    RunInProcess(host.block, [&] {
        const int32_t pid = host.process->GetPid();
        TotabSignal* taken = Command(5);
        OSUtil::Send(taken, pid);
        SignalHandle<SigBase> back(ReceiveAny());
        EXPECT_EQ(taken, back.get());

        // Command 6 gives no answer. The pattern sent after it must therefore be the next signal
        // received; had 6 come back, it would have arrived first.
        OSUtil::Send(Command(6), pid);
        auto* pattern = new TimePatternSig();
        pattern->add(0, Command(5));
        OSUtil::Send(pattern, pid);
        back.reset(ReceiveAny());
        EXPECT_EQ(pattern, back.get()) << "the kept command does not come back";

        OSUtil::Send(Command(9), pid);
        back.reset(ReceiveAny());
        auto* refused = signalCast<TotabSignal>(back.get());
        ASSERT_NE(nullptr, refused);
        EXPECT_EQ(9, refused->getToken());
        EXPECT_EQ(0, refused->getAck());
        EXPECT_EQ(503, refused->getReplyCode());

        // The tag signals do not stop at the first device and do not come back: both devices log
        // both, and the next signal received is the list.
        OSUtil::Send(new TagEventSig("Tag"), pid);
        OSUtil::Send(new TagDataCmdSig("Tag"), pid);
        auto* list = new ListSignal();
        list->addJob(OSUtil::GetCurrentPid(), "VIALS", "");
        OSUtil::Send(list, pid);
        back.reset(ReceiveAny());
        EXPECT_EQ(list, back.get());
    });
    EXPECT_EQ((Lines{"First:init1", "First:postpone", "First:totab5", "First:totab6", "First:pattern5", "First:totab9",
                     "First:tagEvent", "First:tagData", "First:list"}),
              first.Log());
    EXPECT_EQ((Lines{"Second:init1", "Second:postpone", "Second:totab6", "Second:totab9", "Second:tagEvent",
                     "Second:tagData"}),
              second.Log());
    EXPECT_EQ(Lines{"OpSeqDeviceProcess - unhandled Totab: CMD9"}, panics.Texts());
}

// With an empty token set the device refuses everything, yet both signals return to their sender,
// each with a panic line, so a requester is not left waiting.
TEST(OpSeqDeviceProcess, APatternOrListThatNoDeviceTakesGoesBackRefused)
{
    PanicRecorder panics;
    RoutingDevice only("Only", {}, false);
    DeviceHost host({&only});
    RunInProcess(host.block, [&] {
        auto* pattern = new TimePatternSig();
        pattern->add(0, Command(8));
        OSUtil::Send(pattern, host.process->GetPid());
        SignalHandle<SigBase> back(ReceiveAny());
        auto* refused = signalCast<TimePatternSig>(back.get());
        ASSERT_NE(nullptr, refused);
        EXPECT_EQ(0, refused->getAck());
        EXPECT_EQ(503, refused->getReplyCode());
        auto* list = new ListSignal();
        list->addJob(OSUtil::GetCurrentPid(), "VIALS", "");
        list->nextJob();
        OSUtil::Send(list, host.process->GetPid());
        back.reset(ReceiveAny());
        EXPECT_EQ(list, back.get());
    });
    EXPECT_EQ((Lines{"OpSeqDeviceProcess - unhandled TimePatternSig: CMD8", "OpSeqDeviceProcess - unhandled ListSignal: VIALS"}),
              panics.Texts());
}

// The init1 call goes to every device before the first one is asked whether it postpones. The
// asking then stops at Late, so Last has logged nothing but init1 until the event comes.
TEST(OpSeqDeviceProcess, ADevicePostponingTheInitHoldsTheFirstPhaseOnly)
{
    RoutingDevice early("Early", {}, false);
    RoutingDevice late("Late", {}, false);
    RoutingDevice last("Last", {}, false);
    DeviceHost host({&early, &late, &last}, "TestDeviceProcess", 0, false, false);
    std::atomic<bool> phaseDone{false};
    // runInitPhase(1) does not return while a device postpones, so it gets a process of its own
    // and the test's thread stays free to read the logs and send the event.
    FunctionProcess phase(
        "OpSeqInitRunner",
        [&] {
            runInitPhase(1, host.init);
            phaseDone = true;
        },
        host.block);
    ASSERT_TRUE(WaitUntil([&] { return late.Log().size() == 2; }));
    EXPECT_FALSE(phaseDone.load());
    EXPECT_TRUE(last.Log() == Lines{"Last:init1"});
    // The event visits the devices in order. Late continues the init from inside its handler,
    // which asks Last at once, and only then does the event reach Last; hence Last logs postpone
    // before event.
    host.Release(0, 0);
    ASSERT_TRUE(WaitUntil([&] { return phaseDone.load(); }));
    RunInProcess(host.block, [&] { runInitPhase(2, host.init); });
    EXPECT_EQ((Lines{"Early:init1", "Early:postpone", "Early:event", "Early:init2"}), early.Log());
    EXPECT_EQ((Lines{"Late:init1", "Late:postpone", "Late:event", "Late:init2"}), late.Log());
    EXPECT_EQ((Lines{"Last:init1", "Last:postpone", "Last:event", "Last:init2"}), last.Log());
}

TEST(OpSeqDeviceProcess, TheDumpCommandDumpsEveryDeviceProcessOneAfterTheOther)
{
    RoutingDevice valve("Valve", {}, false);
    RoutingDevice pump("Pump", {}, false);
    DeviceHost first({&valve}, "FirstProcess");
    DeviceHost second({&pump}, "SecondProcess");
    ForcedLines lines;
    // Asked for in the first block only. The lines are read without waiting, so the test relies on
    // both dumps being written when dumpAllProcesses() returns.
    RunInProcess(first.block, [] { OpSeqDeviceProcess::dumpAllProcesses(); });
    const std::string stars(61, '*');
    EXPECT_EQ((Lines{stars, "PROCESS: FirstProcess", stars, "*** Device: Valve ***", "   # 0, Aborting: 0, Locked:   0",
                     "   IDLE", stars, stars, "PROCESS: SecondProcess", stars, "*** Device: Pump ***",
                     "   # 0, Aborting: 0, Locked:   0", "   IDLE", stars}),
              lines.Get());
}

TEST(OpSeqDeviceProcess, AbortBeginAndDoneReachEveryDeviceAndTheEndNone)
{
    RoutingDevice valve("Valve", {}, false);
    RoutingDevice pump("Pump", {}, false);
    DeviceHost host({&valve, &pump});
    host.Abort(new AbortBegin());
    host.Abort(new AbortEnd());
    host.Abort(new AbortDone());
    // Pump's fourth line is its abortDone. The AbortEnd was sent before the AbortDone, so by then
    // it has been dealt with and has left no line.
    ASSERT_TRUE(WaitUntil([&] { return pump.Log().size() == 4; }));
    EXPECT_EQ((Lines{"Valve:init1", "Valve:postpone", "Valve:abortStart", "Valve:abortDone"}), valve.Log());
    EXPECT_EQ((Lines{"Pump:init1", "Pump:postpone", "Pump:abortStart", "Pump:abortDone"}), pump.Log());
}

TEST(OpSeqDeviceProcess, ALockedActionWaitsForTheMastersHostAndIsServedOnceItHasOne)
{
    // The first process with locking hosts the master, but its INIT phase 1 has not run yet.
    DeviceHost masterHost({}, "MasterHost", 0, true, false);
    RoutingDevice pump("Pump", {}, false);
    DeviceHost host({&pump}, "SamplerMain", 0, true);
    auto* locked = new OpSeqActionLocked(false, "Early");
    locked->setParam(4);
    locked->addLock(&pump, 0);
    ForcedLines lines;
    host.requester->Execute(locked);
    // Sent after the locked action to show that it is held: the dump reports a counter of 1. The
    // dump action itself does not turn up in Returned(), which stays empty until the locked action
    // is back.
    host.requester->Execute(new OpSeqActionDumpState());
    ASSERT_TRUE(WaitUntil([&] {
        const Lines got = lines.Get();
        return std::any_of(got.begin(), got.end(), [](const std::string& line) { return line.find(" counter = 1\n") != std::string::npos; });
    }));
    EXPECT_TRUE(host.requester->Returned().empty());
    // Phase 1 gives the master its host. The waiting action is then served without being sent
    // again and comes back as 4:0.
    RunInProcess(masterHost.block, [&] { runInitPhase(1, masterHost.init); });
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"4:0"}, host.requester->Returned());
}
}  // namespace
