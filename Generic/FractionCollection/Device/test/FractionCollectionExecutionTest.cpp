/*
 * Runs a real fraction-collection device on the test's own thread and plays its counterparts: each
 * request is picked out of a peer's held signals, given a reply and a run time, and passed back
 * through acknowledgeRequest. Control therefore advances step by step, since a follow-up request
 * such as the move after an end is issued from the acknowledgement of the one before. The
 * execution tests call the device's begin, end, valve and move methods directly, while the
 * trigger-engine tests feed triggers to processSingleTrigger and then compare collecting state,
 * trigger list, parked triggers and running repetition. Run times are in seconds and flow in
 * µl/min, which is what the expected volumes are worked out from.
 */
#include "DeviceFractionCollection.h"
#include "FCClusterBroadcastSig.h"
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionCollectionCommands.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionDataConfigSig.h"
#include "FractionEndSig.h"
#include "FractionLockTraySig.h"
#include "FractionSetPositionSig.h"
#include "FractionTrigger.h"
#include "InitSignal.h"
#include "OSUtilProcessInfo.h"
#include "RawDataPointSignal.h"
#include "RawDataTimeStamp.h"
#include "RawDataTimeStampSignal.h"
#include "RemoteBrokerHarness.h"
#include "SyncSignal.h"
#include "TraceForced.h"
#include "TriggerModeComplete.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "PeakDetectorParamsComplete.h"
#include "RepetitiveNotificationSignals.h"
#include "TotabSignal.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t NORMAL = FractionCollectionPosition::NORMAL_POS;

// Shared by the trace receiver and the test that reads it: the receiver is a plain function
// pointer and can't capture a list of its own. The static list outlives a test, so a test clears
// it before use.
std::vector<std::string>& ForcedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void KeepForcedLine(const char*, int, const std::string& text)
{
    ForcedLines().push_back(text);
}

// A device on the test's thread with its hardware side, raw-data processes and broker, which keep what
// they are sent; the test plays them.
struct Collector
{
    // Brings the device to the point where a begin can be sent: counterparts' pids first, then the
    // hardware reported ready, a tray layout, a flow, and last a current position that lies within
    // that layout. gridType 1 is the value that lets neighbouring positions share an open valve;
    // the default 0 does not.
    Collector(int32_t gridType = 0)
    {
        InitSignal init(OSUtil::GetCurrentBlock(), 1);
        init.setPid("RawDataManagerProcess", manager.pid());
        init.setPid("RawDataTimerProcess", timer.pid());
        init.setPid("Remote", broker.pid());
        init.setPid("RepetitiveNotificationAdminProcess", admin.pid());
        device.initPhase1(&init);
        device.getCluster().registerCluster(-1);
        device.setHWPid(hardware.pid());
        FractionCollectionHWReadySig ready(1);
        device.handleHWReady(&ready);
        FractionDataConfigSig sources(200);
        device.handleFractionDataConfig(&sources);
        ODF_PlateGrid grid;
        grid.grid_idx = 1;
        // Three positions in one row, so C runs from 1 to 3 in the tests: C=2 is the next one
        // after the start and C=3 is the last.
        grid.grid_num_points = ODF_Vector2I{3, 1};
        grid.volume = 1000.0;
        grid.grid_type = gridType;
        device.getPositions().processTrayConfigurationChanged(FractionBedConfigurationSig(15, grid, "Plate", 1, 1, NORMAL));
        // Together with the volume of 1000 µl this makes one position last 100 s, and one second
        // of collecting add 10 µl.
        device.getCollectorSettings().setFlow(600.0);
        device.setFractionCollectionScheme(1);
        device.setCurrentPosition(FractionCollectionPosition(1, 1, 1, 1, 1, NORMAL));
    }

    // The first request of its class that the hardware side holds, taken back with the reply and run time
    // set.
    template <class T>
    T* answer(int32_t reply = 0, double runTime = -1.0)
    {
        // waitFor only finds the request and leaves it with the peer; take is what removes it.
        // Without the take, a later answer of the same class would find this old request again
        // instead of the new one.
        T* request = hardware.waitFor<T>();
        // Handed on as null so that the test can stop with its own ASSERT; a request that was not
        // sent is thus reported where it was expected.
        if (request == nullptr)
            return nullptr;
        auto* mine = static_cast<T*>(hardware.take(request));
        mine->setReply(reply);
        // A negative run time means the request keeps the one it has. Zero is a real time and is
        // set.
        if (runTime >= 0.0)
            mine->setRunTime(runTime);
        return mine;
    }
    // The trigger belongs to the caller. Tests that pass it to the execute methods more than once
    // keep it in a unique_ptr, while those that feed processSingleTrigger give it away and don't
    // touch it afterwards.
    FractionTrigger* trigger(int32_t type) { return new FractionTrigger(type, 0.0, 0.0, 0.0, 0, 0.0, false); }
    // A fraction begun and acknowledged.
    void openFraction(FractionTrigger& begin)
    {
        EXPECT_EQ(3, device.executeBeginOfFraction(&begin, 1));
        FractionBeginSig* request = answer<FractionBeginSig>();
        ASSERT_NE(nullptr, request);
        device.acknowledgeRequest(request);
    }

    // The peers stand before the device because members are built in this order and destroyed in
    // reverse: their pids exist when the constructor body hands them out, and they are still there
    // while the device is taken down.
    KeepingPeer hardware{"FractionHardware"};
    KeepingPeer manager{"RawDataManagerProcess"};
    KeepingPeer timer{"RawDataTimerProcess"};
    KeepingPeer broker{"Remote"};
    KeepingPeer admin{"RepetitiveNotificationAdminProcess"};
    DeviceFractionCollection device;
};
}  // namespace

// Follows one fraction from begin to written record. Each acknowledgement is checked for what it
// changes before the next request is answered, so the order of the blocks is part of the test.
TEST(FractionCollectionExecutionTest, OneFractionAfterAnotherMovesCountsBroadcastsAndRecords)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    std::unique_ptr<FractionTrigger> slice(collector.trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT));
    EXPECT_EQ(3, device.executeBeginOfFraction(slice.get(), 1));
    // The state changes as soon as the request is sent; the fraction counter below follows only
    // with the acknowledgement.
    EXPECT_EQ(1, device.getCollectingState());
    // The begin happens at 1.0 s. The end further down is answered at 6.0 s, and the volume comes
    // from the difference between these two, not from the time passed to the device.
    FractionBeginSig* begin = collector.answer<FractionBeginSig>(0, 1.0);
    ASSERT_NE(nullptr, begin);
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=1", begin->position.ToString());
    EXPECT_DOUBLE_EQ(600.0, begin->flow);
    device.acknowledgeRequest(begin);
    EXPECT_EQ(1, device.getFractionCounter());
    EXPECT_EQ(1, device.incompleteFractionRecords());
    // The begin is broadcast; its event copy has no stamp yet and goes to the time-stamping process.
    ASSERT_NE(nullptr, collector.broker.waitFor<FCClusterBroadcastSig>());
    // The second waitFor sees the same broadcast, since looking for a signal does not remove it
    // from the peer.
    EXPECT_EQ(1, collector.broker.waitFor<FCClusterBroadcastSig>()->event);
    ASSERT_NE(nullptr, collector.timer.waitFor<RawDataPointSignal>());
    // An overfill trigger for the free volume of the position: 1000 µl at 600 µl/min.
    const std::string triggers = device.getExecuteTriggers().printList();
    EXPECT_NE(std::string::npos, triggers.find("TRIG_TYPE_OVERFILL")) << triggers;

    // The slice ends the fraction and moves on: the end first, the move once the end is answered.
    EXPECT_EQ(0, device.closeValveAndMoveToNextPosition(6.0, slice.get()));
    FractionEndSig* end = collector.answer<FractionEndSig>(0, 6.0);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(1, end->closeValve);
    // Taking in the end does three things at once: it drops the overfill trigger, books the volume
    // and sends the move.
    device.acknowledgeRequest(end);
    // The overfill trigger belongs to the fraction just ended; left in the list it would later act
    // on whatever fraction is open then.
    EXPECT_EQ(std::string::npos, device.getExecuteTriggers().printList().find("TRIG_TYPE_OVERFILL"));
    // 5 s at 600 µl/min: (6.0 - 1.0) / 60 * 600 = 50 µl, booked on the position the fraction was
    // in and not on the one the device moves to.
    EXPECT_DOUBLE_EQ(50.0, device.getVolumePosition(FractionCollectionPosition(1, 1, 1, 1, 1, NORMAL)));
    FractionSetPositionSig* move = collector.answer<FractionSetPositionSig>();
    ASSERT_NE(nullptr, move);
    EXPECT_EQ(2, move->col);
    // The current position changes with the answer to the move, so it is read only after this
    // call.
    device.acknowledgeRequest(move);
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=2", device.getCurrentPosition().location.ToString());

    // The record is written once its stamp comes back.
    EXPECT_EQ(1, device.incompleteFractionRecords());
    // The request for the stamp carries the answer too: the test fills the same signal and gives
    // it back to the device.
    RawDataTimeStampSignal* request = collector.timer.waitFor<RawDataTimeStampSignal>();
    ASSERT_NE(nullptr, request);
    auto stamp = std::make_unique<RawDataTimeStamp>();
    stamp->SetTicks(99);
    request->SetTimeStamp(std::move(stamp));
    device.takeRawDataTimeStamp(*request);
    EXPECT_EQ(0, device.incompleteFractionRecords());
    // The finished record goes to the manager, whereas the event copy without a stamp went to the
    // timer.
    ASSERT_NE(nullptr, collector.manager.waitFor<RawDataPointSignal>());
}

// The valve stays open between two positions only if both conditions hold, grid type 1 and
// collection mode 1. The other two rows take away one condition each and expect the valve to
// close.
TEST(FractionCollectionExecutionTest, NeighboursOfAWellPlateInContinuousFlowKeepTheValveOpen)
{
    for (const auto& [gridType, mode, closeValve] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{
             {1, 1, 0}, {1, 0, 1}, {0, 1, 1}})
    {
        SCOPED_TRACE(std::to_string(gridType) + " " + std::to_string(mode));
        // A new collector for each row, since the grid type is fixed when the tray is configured
        // and a row leaves its move unanswered.
        Collector collector(gridType);
        collector.device.setCollectionMode(mode);
        std::unique_ptr<FractionTrigger> slice(collector.trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT));
        collector.openFraction(*slice);
        EXPECT_EQ(0, collector.device.closeValveAndMoveToNextPosition(0.0, slice.get()));
        FractionEndSig* end = collector.answer<FractionEndSig>();
        ASSERT_NE(nullptr, end);
        EXPECT_EQ(closeValve, end->closeValve);
        collector.device.acknowledgeRequest(end);
    }
}

// Two ways for a begin to end without a request. The results differ, 3 for the pending error and 2
// for the parked begin, and 3 is also what a begin that does go out returns, so the result alone
// does not tell whether the hardware was asked.
TEST(FractionCollectionExecutionTest, AParkedBeginAndAPendingErrorSendNoRequest)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    std::unique_ptr<FractionTrigger> manual(collector.trigger(FractionTrigger::TRIG_TYPE_MAN_BOF));
    device.setErrorOnNextBeginOfFraction(4958, 1, 0);
    EXPECT_EQ(3, device.executeBeginOfFraction(manual.get(), 3));
    // The error is used up by the one begin it was set for. If it stayed, the second begin below
    // would run into it as well and not reach the check of the cluster.
    EXPECT_EQ(0, device.getErrorOnNextBeginOfFraction().error);
    EXPECT_EQ(0, device.getCollectingState());
    // An in-active member parks the begin.
    ASSERT_EQ(0, device.getCluster().slaveConnectFCMaster("P5160K:DEAAB00001", 0x8001));
    EXPECT_EQ(2, device.executeBeginOfFraction(manual.get(), 3));
    // Looks over the whole test: neither of the two begins may have left a request with the
    // hardware.
    EXPECT_TRUE(collector.hardware.all<FractionBeginSig>().empty());
}

// Covers an end that is already queued when its begin is refused. The end must still be answered
// and release the hardware interface, although there is no fraction or record for it to close.
TEST(FractionCollectionExecutionTest, AnEndWhoseBeginWasRefusedIsAcknowledgedWithoutARecord)
{
    ForcedLines().clear();
    // The receiver is shared by the whole program, so it is taken out again below; otherwise lines
    // of later tests would land in this list. The inner block ends the device first, so lines
    // written while it is taken down are still caught and compared.
    SetTraceForcedReceiver(&KeepForcedLine);
    {
        Collector collector;
        DeviceFractionCollection& device = collector.device;
        std::unique_ptr<FractionTrigger> manual(collector.trigger(FractionTrigger::TRIG_TYPE_MAN_BOF));
        EXPECT_EQ(3, device.executeBeginOfFraction(manual.get(), 3));
        // The run stops while the begin is out: its valve switch goes even without an open fraction.
        EXPECT_EQ(0, device.executeSwitchValve(collector.trigger(FractionTrigger::TRIG_TYPE_STOP_RUN), 0));
        // Reply 3 refuses the begin. No record is made for it, and the end that was waiting behind
        // it can now go out.
        device.acknowledgeRequest(collector.answer<FractionBeginSig>(3));
        EXPECT_EQ(0, device.incompleteFractionRecords());
        FractionEndSig* end = collector.answer<FractionEndSig>(0, 2.0);
        ASSERT_NE(nullptr, end);
        // The end carries the state of the fraction it was meant for, 3 for a manual one, even
        // though the begin failed.
        EXPECT_EQ(3, end->collectingState);
        device.acknowledgeRequest(end);
        // Had the end been booked like a normal one, its 2.0 s at 600 µl/min would have added 20
        // µl.
        EXPECT_DOUBLE_EQ(0.0, device.getVolumePosition(FractionCollectionPosition(1, 1, 1, 1, 1, NORMAL)));
        // The hardware side is free for the next request.
        EXPECT_EQ(0, device.getHWInterface().getOutstandingSigId());
    }
    SetTraceForcedReceiver(nullptr);
    // Compares the whole list, so one line more or less also fails the test.
    EXPECT_EQ((std::vector<std::string>{"ackEndOfFraction(): no FractionDataRecord in map!"}), ForcedLines());
}

// Two sequences in which an acknowledgement itself produces the next request: an end repeated
// after an abort, and a move home that unlocks the tray first.
TEST(FractionCollectionExecutionTest, AnAbortedEndGoesAgainUnderItsNumberAndAMoveHomeUnlocksEveryTray)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    std::unique_ptr<FractionTrigger> slice(collector.trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT));
    collector.openFraction(*slice);
    bool sent = false;
    EXPECT_EQ(3, device.executeEndOfFraction(slice.get(), 1, 0, sent));
    // Reply 2 aborts the request, unlike reply 3 above, which refuses a begin for good.
    FractionEndSig* end = collector.answer<FractionEndSig>(2);
    ASSERT_NE(nullptr, end);
    // Read before the request is handed back, because the device has it from then on.
    const int32_t number = end->getSigId();
    device.acknowledgeRequest(end);
    // Nothing of the end is taken yet: the record waits for the repeated end.
    EXPECT_FALSE(device.getExecuteTriggers().printList().find("TRIG_TYPE_OVERFILL") == std::string::npos);
    // The repeated end is sent by the acknowledgement of the aborted one; the test does not ask
    // for it again.
    FractionEndSig* again = collector.answer<FractionEndSig>(0, 3.0);
    ASSERT_NE(nullptr, again);
    // With the same number the answer still belongs to the request the device is waiting for.
    EXPECT_EQ(number, again->getSigId());
    device.acknowledgeRequest(again);
    // 3.0 s at 600 µl/min give 30 µl, counted from 0 as the begin had no run time. The aborted end
    // has added nothing, so the volume is booked once.
    EXPECT_DOUBLE_EQ(30.0, device.getVolumePosition(FractionCollectionPosition(1, 1, 1, 1, 1, NORMAL)));

    std::unique_ptr<FractionTrigger> home(collector.trigger(FractionTrigger::TRIG_TYPE_MOVE_TO_HOME));
    // The target has to be set first; executeSetNextPosition moves to the next position chosen
    // earlier and takes none as an argument.
    device.setNextPositionToHome();
    EXPECT_EQ(3, device.executeSetNextPosition(home.get()));
    // The unlocking goes ahead of the move, and the move is sent only once the unlocking is
    // answered.
    FractionLockTraySig* unlock = collector.answer<FractionLockTraySig>();
    ASSERT_NE(nullptr, unlock);
    EXPECT_EQ(0, unlock->lock);
    EXPECT_EQ(1, unlock->tray);
    device.acknowledgeRequest(unlock);
    FractionSetPositionSig* move = collector.answer<FractionSetPositionSig>();
    ASSERT_NE(nullptr, move);
    device.acknowledgeRequest(move);
    EXPECT_EQ(FractionCollectionPosition::HOME_POS, device.getCurrentPosition().usedAs);
}

// A table of single triggers, each run on a fresh device put straight into the state and mode of
// its row. It pins down which triggers act, which wait parked and which vanish without effect.
TEST(FractionCollectionTriggerEngineTest, EachTypeActsByCollectingStateAndTriggerMode)
{
    constexpr int32_t MAN_PRE_EOF = 7;
    constexpr int32_t PREP_RINSE = 23;
    constexpr int32_t BEGIN_ANALYSIS = 39;
    struct Case
    {
        int32_t type;
        // 0 is no open fraction, 1 a time-based one, 2 an external one, 3 a manual one and 6 a
        // delay calibration.
        int32_t state;
        int32_t mode;
        // False adds a cluster member that isn't active. A slice then waits parked, while a manual
        // begin is neither parked nor kept in the list.
        bool active;
        // What follows: the collecting state, whether a request went to the hardware, whether the
        // trigger waits parked, and the trigger types left in the list.
        int32_t newState;
        bool request;
        bool parked;
        std::string left;
    };
    // Slices act only in a mode that has them: in mode 0 and mode 4 the same trigger leaves no
    // trace. In mode 1 it begins a fraction from state 0, but waits parked while a manual fraction
    // (state 3) is open. MAN_PRE_EOF closes nothing itself; with a manual fraction open it leaves
    // a MAN_EOF in the list, and with none open it leaves nothing.
    const Case cases[] = {
        {FractionTrigger::TRIG_TYPE_TIME_NEXT, 0, 0, true, 0, false, false, ""},
        {FractionTrigger::TRIG_TYPE_TIME_NEXT, 0, 4, true, 0, false, false, ""},
        {FractionTrigger::TRIG_TYPE_TIME_NEXT, 0, 1, true, 1, true, false, ""},
        {FractionTrigger::TRIG_TYPE_TIME_NEXT, 3, 1, true, 3, false, true, ""},
        {FractionTrigger::TRIG_TYPE_TIME_NEXT, 1, 1, true, 1, true, false, ""},
        {FractionTrigger::TRIG_TYPE_TIME_NEXT, 0, 1, false, 0, false, true, ""},
        // A manual begin in mode 2 before any slices were applied has no repetition to stop and begins
        // at once; during a delay calibration it begins as well.
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 1, 2, true, 3, true, false, ""},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 6, 2, true, 3, true, false, ""},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 0, 2, false, 0, false, false, ""},
        {MAN_PRE_EOF, 3, 2, true, 3, false, false, "TRIG_TYPE_MAN_EOF"},
        {MAN_PRE_EOF, 0, 2, true, 0, false, false, ""},
        {FractionTrigger::TRIG_TYPE_MAN_EOF, 3, 2, true, 0, false, false, ""},
        // No external source is on: a remote-line begin makes no fraction.
        {FractionTrigger::TRIG_TYPE_GPIO_BOF, 0, 5, true, 0, false, false, ""},
        {BEGIN_ANALYSIS, 0, 1, true, 0, false, false, ""},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(FractionTrigger::getTriggerTypeString(each.type) + " state " + std::to_string(each.state) +
                     " mode " + std::to_string(each.mode) + (each.active ? "" : " in-active"));
        Collector collector;
        DeviceFractionCollection& device = collector.device;
        device.setInRun(true);
        // Only the number is written and the mode is not applied, so no repetition is running.
        // SlicesRun further down is the way to get one.
        device.getCurrentTriggerMode().mode = each.mode;
        // Sets the state without a begin, so no request is outstanding and any request seen
        // afterwards comes from the trigger under test.
        device.setCollectingState(each.state, nullptr);
        if (!each.active)
        {
            ASSERT_EQ(0, device.getCluster().slaveConnectFCMaster("P5160K:DEAAB00001", 0x8001));
        }
        device.processSingleTrigger(collector.trigger(each.type), 0.0);
        EXPECT_EQ(each.newState, device.getCollectingState());
        // Nothing is answered in this test, so a request once sent still shows as outstanding
        // here.
        EXPECT_EQ(each.request, device.getHWInterface().getOutstandingSigId() != 0);
        EXPECT_EQ(each.parked, device.getParkedTriggers().size() == 1);
        const std::string list = device.getExecuteTriggers().printList();
        if (each.left.empty())
            EXPECT_NE(std::string::npos, list.find("is empty")) << list;
        else
            EXPECT_NE(std::string::npos, list.find(each.left)) << list;
    }

    // An unknown type is a fault of the program: reported, and the trigger goes.
    PanicRecorder panics;
    Collector collector;
    collector.device.processSingleTrigger(collector.trigger(PREP_RINSE), 0.0);
    // The type has a name, which the report uses; unknown means that processSingleTrigger has no
    // action for it.
    EXPECT_EQ((std::vector<std::string>{"DeviceFractionCollection::processSingleTrigger(): unknown trigger "
                                        "TRIG_TYPE_PREP_RINSE"}),
              panics.Texts());
}

// Parking holds one trigger per type, so slices that come due while a member isn't active don't
// pile up: of two slices, one is begun later.
TEST(FractionCollectionTriggerEngineTest, ParkedBeginsKeepTheNewestPerTypeAndComeBackReactivated)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    ASSERT_EQ(0, device.getCluster().slaveConnectFCMaster("P5160K:DEAAB00001", 0x8001));
    // Needs a mode with slices. In mode 0 the trigger would be dropped instead of parked, and the
    // list would stay empty.
    device.getCurrentTriggerMode().mode = 1;
    std::vector<int32_t> numbers;
    for (int32_t count = 0; count < 2; ++count)
    {
        FractionTrigger* slice = collector.trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT);
        // The number is noted before the trigger is given away, since the first slice is replaced
        // by the second and its pointer must not be used any more.
        numbers.push_back(slice->getTrigNum());
        device.processSingleTrigger(slice, 0.0);
    }
    ASSERT_EQ(1u, device.getParkedTriggers().size());
    // Moves the parked trigger back into the execute list, from where it is popped like any other;
    // true says that there was one.
    EXPECT_TRUE(device.takeBackParkedTrigger());
    FractionTrigger* back = device.getExecuteTriggers().popTrigger();
    ASSERT_NE(nullptr, back);
    // numbers[1] is the second slice, so the later one has replaced the earlier one and not been
    // turned away by it.
    EXPECT_EQ(numbers[1], back->getTrigNum());
    EXPECT_TRUE(back->isReactivated());
    // popTrigger hands the trigger over, so whoever pops it deletes it.
    delete back;
    EXPECT_FALSE(device.takeBackParkedTrigger());
}

// An overfill changes the position and not the fraction. The device goes through end, move and
// begin, each sent on the answer to the one before, and must come out with the same state and the
// same fraction count.
TEST(FractionCollectionTriggerEngineTest, AnOverfillGoesOnInTheNextPositionAsTheSameFraction)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    std::unique_ptr<FractionTrigger> slice(collector.trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT));
    collector.openFraction(*slice);
    ASSERT_EQ(1, device.getFractionCounter());
    device.processSingleTrigger(collector.trigger(FractionTrigger::TRIG_TYPE_OVERFILL), 0.0);
    // The end goes first; the state of the fraction is kept for the begin in the next position.
    EXPECT_EQ(1, device.getCollectingState());
    // If a request of the chain were missing, answer would have null to give, so these two lines
    // also depend on the order end, then move.
    device.acknowledgeRequest(collector.answer<FractionEndSig>());
    device.acknowledgeRequest(collector.answer<FractionSetPositionSig>());
    FractionBeginSig* begin = collector.answer<FractionBeginSig>();
    ASSERT_NE(nullptr, begin);
    EXPECT_EQ(1, begin->collectingState);
    device.acknowledgeRequest(begin);
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=2", device.getCurrentPosition().location.ToString());
    // Still 1 after a second acknowledged begin: the continued part is not counted as a new
    // fraction.
    EXPECT_EQ(1, device.getFractionCounter());
}

// "~FRACCOL:ANAENDOK" through the command handler: the records not written yet are its reply code; with
// records left, argument 1 keeps the instruction from completing, and argument 2 ends nothing.
TEST(FractionCollectionExecutionTest, TheAnalysisEndCheckAnswersTheRecordsLeftAndEndsNothing)
{
    PanicRecorder panics;
    Collector collector;
    FractionCollectionCommands commands(collector.device);
    struct Answer
    {
        int32_t reply;
        int32_t ack;
        bool syncKept;
    };
    // Sends the command once with the given argument and collects the three things that can
    // differ. The sync signal is taken back out of the command to see whether the handler left it
    // there, and is freed here because the test owns it from then on.
    const auto check = [&](int32_t argument) {
        TotabSignal command(19317);
        command.setArgList(std::make_unique<ParElemInt>(argument, ParElem::DIR_INOUT, false, 1, false));
        command.setSyncSignal(new SyncSignal(true, 80001, 0));
        commands.handleTotab(&command);
        SyncSignal* sync = command.takeSyncSignalIfAny();
        const Answer answer{command.getReplyCode(), command.getAck(), sync != nullptr};
        if (sync != nullptr)
            sync->free();
        return answer;
    };
    // Without open records the argument makes no difference: the code is 0, the command is
    // acknowledged and the sync signal stays with it.
    for (int32_t argument : {0, 1, 2})
    {
        const Answer none = check(argument);
        EXPECT_EQ(0, none.reply) << argument;
        EXPECT_EQ(1, none.ack) << argument;
        EXPECT_TRUE(none.syncKept) << argument;
    }
    std::unique_ptr<FractionTrigger> slice(collector.trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT));
    // The acknowledged begin leaves one incomplete record, which is the 1 expected as the reply
    // below.
    collector.openFraction(*slice);
    const struct
    {
        int32_t argument;
        bool syncKept;
    } open[] = {{0, true}, {1, false}, {2, true}};
    // Runs on one and the same device, so a check that ended the fraction or wrote its record
    // would show as a different reply in the next round.
    for (const auto& each : open)
    {
        const Answer left = check(each.argument);
        EXPECT_EQ(1, left.reply) << each.argument;
        // With a record left the command is not acknowledged for any of the three arguments; only
        // argument 1 also loses the sync signal.
        EXPECT_EQ(0, left.ack) << each.argument;
        EXPECT_EQ(each.syncKept, left.syncKept) << each.argument;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(FractionCollectionExecutionTest, ATrayChangeOfAUnitInUseClearsTheLastPositionThereAndItsEventStaysIn32Bits)
{
    // The three numbers are packed into one decimal value: 10 * 100000000 + 20 * 1000000 + 3 *
    // 10000 = 1020030000.
    EXPECT_EQ(1020030000, DeviceFractionCollection::trayChangeEventParameter(10, 20, 3));
    // The same packing would give 2201010000, more than a signed 32-bit number can hold, so the
    // result stops at the largest one, 2147483647.
    EXPECT_EQ(2147483647, DeviceFractionCollection::trayChangeEventParameter(22, 1, 1));
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    // C=3 is the last of the three positions, so continuing after it has nowhere to go unless the
    // remembered place is cleared.
    device.setLPLAPosition(FractionCollectionPosition(1, 1, 1, 1, 3, NORMAL));
    device.setFractionCollectionFIRSTPOSITION_MODE(2);
    // A unit nobody filled keeps the place: after its last position nothing is left.
    device.checkTrayChange(15, 1, 1, 1);
    // 5 is the answer when no position is left, 0 when one was found. The pair shows whether the
    // remembered last position still counts.
    EXPECT_EQ(5, device.calculateFirstFractionPosition());
    // Any fill volume marks the unit as in use. The volume is in C=2 and not in the remembered
    // position, so what counts is the unit as a whole.
    device.getPositions().getInstalledPosition(1, 1, 1, 1, 2)->setCurrentFillVolume(5.0);
    device.checkTrayChange(12, 1, 1, 1);
    device.checkTrayChange(13, 1, 1, 1);
    // The last analysis ended on a whole unit now: the next one starts at its first position.
    EXPECT_EQ(0, device.calculateFirstFractionPosition());
    EXPECT_EQ("T=1,R=1,U=1,R=1,C=1", device.getNextPosition().location.ToString());
}

// Checks which source names a manual trigger accepts. A name is looked up only when the trigger
// comes from the host; an unknown one is answered with 502, and the same name passes when the flag
// is false.
TEST(FractionCollectionTriggerEngineTest, AManualTriggerNamesAKnownSourceAndOutOfARunMakesNone)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    struct Case
    {
        bool begin;
        bool fromHost;
        const char* source;
        int32_t reply;
    };
    const Case cases[] = {
        {true, true, "", 0},
        {true, true, "QTN_PEAKTRIGGER_2", 0},
        {false, true, "PeakDetector9", 502},
        // A time-table trigger takes no name.
        {false, false, "PeakDetector9", 0},
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.reply, device.doFractionCollectionTRIGGER(each.begin, each.fromHost, each.source)) << each.source;
    // Out of a run (run time 0) nothing is pushed.
    EXPECT_NE(std::string::npos, device.getExecuteTriggers().printList().find("is empty"));
}

namespace
{
// What getRunningRepetitionId gives when no slices run; the tests compare against it to tell
// stopped from running.
constexpr int32_t NO_REPETITION = 0x1000000;
constexpr const char* DETECTOR = "P5160K:DEAAB00005";
constexpr int32_t SIGNAL = 1;

// In a run, slices of 6 s run (trigger mode 1 applied); then the trigger mode becomes mode, still
// slicing, and the list is emptied of the first slice. Answers the running repetition.
int32_t SlicesRun(DeviceFractionCollection& device, int32_t mode)
{
    TriggerModeComplete& current = device.getCurrentTriggerMode();
    current.mode = 1;
    current.timeSlice = 6.0;
    // Comes before the mode is applied, as the slices are to start within a run.
    device.setInRun(true);
    device.processTriggerMode(0.0);
    current.mode = mode;
    // Popping yields null once the list is empty. The first slice has to go, because the tests
    // later look for a TIME_NEXT in the list as the sign of a newly started repetition.
    while (FractionTrigger* first = device.getExecuteTriggers().popTrigger())
        delete first;
    return device.getRunningRepetitionId();
}

// Peak-detector set 1 names the detector and its signal and is on; inPeak: the detector is in a peak.
void NameDetector(DeviceFractionCollection& device, bool inPeak)
{
    TotabSignal server(19058);
    auto name = std::make_unique<ParElemStr>(DETECTOR, ParElem::DIR_INOUT, false, 1, false);
    // The signal number hangs behind the name as the second argument of the same command.
    name->setNext(std::make_unique<ParElemInt>(SIGNAL, ParElem::DIR_INOUT, false, 1, false));
    server.setArgList(std::move(name));
    (void)device.getPeakDetectorParams(1).setPeakDetector(server);
    TotabSignal on(19026);
    on.setArgList(std::make_unique<ParElemInt>(1, ParElem::DIR_INOUT, false, 1, false));
    (void)device.getPeakDetectorParams(1).setOn(on);
    device.getPeakDetectorParams(1).setPeakState(inPeak ? 1 : 0);
    bool becameIn = false;
    bool becameOut = false;
    // Called for its effect on the device; the two flags that report a change of state are not
    // looked at.
    device.combineAllExternalTriggerSources(0, becameIn, becameOut);
}

// Carries the same name and signal that NameDetector put into set 1. With other values the trigger
// would not belong to the source that is switched on.
FractionTrigger* DetectorTrigger(int32_t type)
{
    auto* trigger = new FractionTrigger(type, 0.0, 0.0, 0.0, 0, 0.0, false);
    trigger->setSourceName(DETECTOR);
    trigger->setSignalId(SIGNAL);
    trigger->setSourceKind(2);
    return trigger;
}

// Searches the printed list for the type's name, so it says whether such a trigger is there but
// not how many or for what time.
bool Waiting(DeviceFractionCollection& device, const char* type)
{
    return device.getExecuteTriggers().printList().find(type) != std::string::npos;
}
}  // namespace

// Manual and external begins and ends stop the slices of a slicing trigger mode, or start them again,
// as the mode and the peak state say; the stop executes its AEQUI_OFF trigger at once, which ends a
// time-based fraction before the manual one begins.
TEST(FractionCollectionTriggerEngineTest, BeginsAndEndsStopAndStartTheSlicesByTriggerModeAndPeak)
{
    // How the repetition must look after the trigger: same id, no id, or a new id. The two STARTED
    // cases differ only in whether a slice is already waiting in the list.
    enum Slices
    {
        RUNNING_ON,
        STOPPED,
        STARTED_WITH_SLICE,
        STARTED_WITHOUT_SLICE,
    };
    struct Case
    {
        int32_t type;
        int32_t state;
        int32_t mode;
        bool inPeak;
        Slices slices;
        int32_t newState;
    };
    // Modes 5 and 6 slice outside a peak, 7 and 8 inside one, so the same trigger stops the slices
    // or leaves them depending on inPeak. A manual begin in mode 5 stops them out of a peak and
    // lets them run in one; in mode 7 it is the other way round. The state is decided separately:
    // a manual end in mode 6 stops the slices but leaves the external fraction (state 2) open.
    const Case cases[] = {
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 1, 1, false, STOPPED, 3},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 2, 3, false, STOPPED, 3},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 1, 5, false, STOPPED, 3},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 1, 5, true, RUNNING_ON, 3},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 2, 7, true, STOPPED, 3},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 1, 7, false, RUNNING_ON, 3},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 1, 4, false, RUNNING_ON, 3},
        {FractionTrigger::TRIG_TYPE_MAN_BOF, 0, 1, false, RUNNING_ON, 3},
        {FractionTrigger::TRIG_TYPE_MAN_EOF, 1, 2, false, STOPPED, 0},
        {FractionTrigger::TRIG_TYPE_MAN_EOF, 2, 6, false, STOPPED, 2},
        {FractionTrigger::TRIG_TYPE_MAN_EOF, 2, 8, true, STOPPED, 0},
        {FractionTrigger::TRIG_TYPE_MAN_EOF, 2, 8, false, RUNNING_ON, 2},
        {FractionTrigger::TRIG_TYPE_MAN_EOF, 1, 4, false, RUNNING_ON, 0},
        // The detector's begin of peak: out-of-peak slices stop, in-peak slices start with the begin.
        {FractionTrigger::TRIG_TYPE_PDET_BOP, 1, 5, false, STOPPED, 2},
        {FractionTrigger::TRIG_TYPE_PDET_BOP, 0, 7, false, STARTED_WITHOUT_SLICE, 2},
        {FractionTrigger::TRIG_TYPE_PDET_BOP, 3, 7, false, RUNNING_ON, 3},
        // Its end: in-peak slices stop, out-of-peak slices start with a slice at once.
        {FractionTrigger::TRIG_TYPE_PDET_EOP, 2, 5, true, STARTED_WITH_SLICE, 0},
        {FractionTrigger::TRIG_TYPE_PDET_EOP, 2, 8, true, STOPPED, 0},
        {FractionTrigger::TRIG_TYPE_PDET_EOP, 2, 4, true, RUNNING_ON, 0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(FractionTrigger::getTriggerTypeString(each.type) + " state " + std::to_string(each.state) +
                     " mode " + std::to_string(each.mode) + (each.inPeak ? " in peak" : ""));
        Collector collector;
        DeviceFractionCollection& device = collector.device;
        const int32_t running = SlicesRun(device, each.mode);
        // Without a running repetition, STOPPED would be met before the trigger had done anything.
        ASSERT_NE(NO_REPETITION, running);
        NameDetector(device, each.inPeak);
        // Set last, so that starting the slices and naming the detector can't change the state the
        // row asks for.
        device.setCollectingState(each.state, nullptr);
        const bool detector = each.type == FractionTrigger::TRIG_TYPE_PDET_BOP || each.type == FractionTrigger::TRIG_TYPE_PDET_EOP;
        device.processSingleTrigger(detector ? DetectorTrigger(each.type) : collector.trigger(each.type), 0.0);
        const int32_t now = device.getRunningRepetitionId();
        switch (each.slices)
        {
        case RUNNING_ON: EXPECT_EQ(running, now); break;
        case STOPPED: EXPECT_EQ(NO_REPETITION, now); break;
        case STARTED_WITH_SLICE:
        case STARTED_WITHOUT_SLICE:
            EXPECT_NE(running, now);
            EXPECT_NE(NO_REPETITION, now);
            // Compares in both directions: a slice must be waiting in the one case and must not be
            // in the other.
            EXPECT_EQ(each.slices == STARTED_WITH_SLICE, Waiting(device, "TRIG_TYPE_TIME_NEXT"));
            break;
        }
        EXPECT_EQ(each.newState, device.getCollectingState());
        if (each.slices == STOPPED)
        {
            // Besides forgetting the id, the device has to tell the process that sends the
            // repeated notifications, and with the old id, or the slices would keep coming.
            auto* stop = collector.admin.waitFor<RepetitiveNotificationStopSignal>();
            ASSERT_NE(nullptr, stop);
            EXPECT_EQ(running, stop->getId());
        }
    }
}

// The run's end stops every repetition, and the next run's slices begin with a fresh one; the run's
// start applies the trigger mode for the run.
TEST(FractionCollectionTriggerEngineTest, TheRunsEndStopsEveryRepetitionAndGoesHome)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    const int32_t running = SlicesRun(device, 1);
    // The run is over before its stop trigger is handled; the same order, flag first and trigger
    // second, is used for the start below.
    device.setInRun(false);
    device.processSingleTrigger(collector.trigger(FractionTrigger::TRIG_TYPE_STOP_RUN), 10.0);
    EXPECT_EQ(NO_REPETITION, device.getRunningRepetitionId());
    auto* stop = collector.admin.waitFor<RepetitiveNotificationStopSignal>();
    ASSERT_NE(nullptr, stop);
    EXPECT_EQ(running, stop->getId());
    // The way home is only queued as a further trigger here; it is not carried out in this test.
    EXPECT_TRUE(Waiting(device, "TRIG_TYPE_MOVE_TO_HOME"));

    // At the next run's start the set in force (mode 1) is applied: its slices begin at once.
    device.setInRun(true);
    device.processSingleTrigger(collector.trigger(FractionTrigger::TRIG_TYPE_START_RUN), 0.0);
    EXPECT_NE(NO_REPETITION, device.getRunningRepetitionId());
    // A reused id could not be told apart from a late notification of the stopped repetition.
    EXPECT_NE(running, device.getRunningRepetitionId());
    EXPECT_TRUE(Waiting(device, "TRIG_TYPE_TIME_NEXT"));
}

// A trigger mode without external fractions, taken over during a run, ends an open external fraction;
// a time-based one goes on.
TEST(FractionCollectionTriggerEngineTest, ATakenOverModeZeroEndsAnOpenExternalFraction)
{
    // Each pair is the state before and after the take-over: the external fraction goes from 2 to
    // 0, the time-based one stays at 1.
    for (const auto& [state, newState] : std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {1, 1}})
    {
        SCOPED_TRACE(state);
        Collector collector;
        DeviceFractionCollection& device = collector.device;
        device.setInRun(true);
        device.getCurrentTriggerMode().mode = 4;
        std::unique_ptr<FractionTrigger> begin(collector.trigger(FractionTrigger::TRIG_TYPE_PDET_BOP));
        // The state is an argument of its own, so the same detector trigger can open either kind
        // of fraction.
        EXPECT_EQ(3, device.executeBeginOfFraction(begin.get(), state));
        // The begin is answered first, so that the fraction is open and the end can reach the
        // hardware straight away.
        device.acknowledgeRequest(collector.answer<FractionBeginSig>());
        // A copy of the set in force with only the mode changed, so nothing else in it can be the
        // reason for the end.
        auto* none = new TriggerModeComplete(device.getCurrentTriggerMode());
        none->mode = 0;
        FractionTrigger* update = collector.trigger(FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE);
        update->storePendingTriggerMode(none);
        device.processSingleTrigger(update, 5.0);
        EXPECT_EQ(0, device.getCurrentTriggerMode().getTriggerMode());
        EXPECT_EQ(newState, device.getCollectingState());
        if (state == 2)
        {
            FractionEndSig* end = collector.hardware.waitFor<FractionEndSig>();
            ASSERT_NE(nullptr, end);
            // The end carries the state of the fraction it closes, although the device itself is
            // already at 0.
            EXPECT_EQ(2, end->collectingState);
        }
    }
}

// Each of these device lines is written under its own trace scope, and only while that scope is on.
TEST(FractionCollectionExecutionTest, TheDevicesLinesGoToTheirScopes)
{
    TraceServerFixture server;
    TraceTestBlock block("FractionDeviceScopes");
    // Each row names a scope, an action that writes a line under it, and the line. The actions
    // work on a bare device without peers, so they are limited to calls that need no hardware.
    const struct
    {
        const char* scope;
        std::function<void(DeviceFractionCollection&)> body;
        const char* line;
    } cases[] = {
        {"FractionCollectionExecTrigger",
         [](DeviceFractionCollection& device) { device.setErrorOnNextBeginOfFraction(4958, 1, 0); },
         "setErrorOnNextBeginOfFraction(): error 4958 param1 1 param2 0"},
        {"FractionDataFile",
         [](DeviceFractionCollection& device) {
             RawDataTimeStampSignal stamp;
             device.takeRawDataTimeStamp(stamp);
         },
         "DeviceFractionCollection::processRawDataTimeStampSignal()"},
        {"FractionCollectionRinse",
         [](DeviceFractionCollection& device) {
             TotabSignal command(0);
             (void)device.execFractionCollectionRINSE_SWITCHVALVE(command, 1);
         },
         "execFractionCollectionRINSE_SWITCHVALVE(): to Needle"},
        {"FractionCollectionCalcDelay",
         [](DeviceFractionCollection& device) {
             const FractionTrigger trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, 0.0, 0.0, 0.0, 0, 0.0, false);
             (void)device.calculateDelayFromValveToTipOfNeedle(&trigger);
         },
         "DeviceFractionCollection::calculateDelayFromValveToTipOfNeedle( TRIG_TYPE_TIME_NEXT ):  delay 0.000"},
        {"DeviceFractionCollection", [](DeviceFractionCollection& device) { device.handleBeginPrepareSignal(); },
         "DeviceFractionCollection::handleBeginPrepareSignal()"},
        {"DeviceFractionCollection", [](DeviceFractionCollection& device) { device.handleEndPrepareSignal(); },
         "DeviceFractionCollection::handleEndPrepareSignal()"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.line);
        const std::string on = std::string("set ") + each.scope + " stream level 2";
        const std::string off = std::string("clear ") + each.scope + " all";
        // Runs the action on a new device and joins the lines it wrote. It is used twice per row,
        // first with the scope off and then with it on, so the only difference between the two
        // texts is the switch.
        const auto collect = [&] {
            std::string text;
            for (const std::string& line : block.RunAndCollect([&] {
                     DeviceFractionCollection device;
                     each.body(device);
                 }))
                text += line + "\n";
            return text;
        };
        EXPECT_EQ(std::string::npos, collect().find(each.line));
        block.Run([&] { TraceServer::ExecuteCommand(on.c_str()); });
        const std::string text = collect();
        // Switched off before the check and before the next row. The last two rows share a scope,
        // so a scope left on would make the second of them fail its check for silence.
        block.Run([&] { TraceServer::ExecuteCommand(off.c_str()); });
        EXPECT_NE(std::string::npos, text.find(each.line)) << text;
    }
}
