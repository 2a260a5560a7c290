/*
 * Drives a fraction-collection device directly on the test's thread, passing times in as plain
 * numbers, so no test waits for a real run to elapse. Peers stand in for the processes the device
 * talks to and keep the signals they receive. Most tests edit the current trigger-mode set, let
 * the device process it, and then look at two results: the triggers waiting in its execute list
 * and the start and stop signals sent for its repetitions. The end-of-run and raw-data tests check
 * which signals leave and which are held back. A peer's pid must reach the device through
 * initPhase1 before the device can send to it.
 */
#include "DeviceFractionCollection.h"
#include "FractionDataConfigSig.h"
#include "FractionDelaySensorConfigSig.h"
#include "FractionDataRecord.h"
#include "FractionTrigger.h"
#include "RawDataEndSignal.h"
#include "RawDataInfo.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataTimeStamp.h"
#include "RawDataTimerRegistrationSignal.h"
#include "InitSignal.h"
#include "OSUtilProcessInfo.h"
#include "ParElemKinds.h"
#include "PeakDetectorParamsComplete.h"
#include "RemoteBrokerHarness.h"
#include "RepetitiveNotificationSignals.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "TriggerModeComplete.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The run lifecycle of the fraction-collection device and the repetitions of its slicing trigger modes:
// a device on the test's thread whose repetitive-notification administration keeps what it is sent.
namespace
{
constexpr int32_t NORMAL = FractionCollectionPosition::NORMAL_POS;

// Bundles a device with the peer that receives its repetition requests. Both are built anew for
// each Collector, so table-driven tests create one per row and no trigger or repetition id carries
// over.
struct Collector
{
    Collector()
    {
        // The device learns the pid of its repetition administration from this signal, looked up
        // by process name, so the name must match the one the peer was created with.
        InitSignal init(OSUtil::GetCurrentBlock(), 1);
        init.setPid("RepetitiveNotificationAdminProcess", admin.pid());
        device.initPhase1(&init);
        device.getCluster().registerCluster(-1);
    }

    // The types of the triggers waiting, in due order.
    std::vector<int32_t> triggerTypes()
    {
        // The list offers no plain read here, so it is emptied and refilled. The popped triggers
        // are held in between and each is pushed back, so calling this between two steps of a test
        // loses none of them.
        std::vector<FractionTrigger*> taken;
        std::vector<int32_t> types;
        while (FractionTrigger* trigger = device.getExecuteTriggers().popTrigger())
        {
            types.push_back(trigger->getTrigType());
            taken.push_back(trigger);
        }
        for (FractionTrigger* trigger : taken)
            device.getExecuteTriggers().pushTrigger(trigger);
        return types;
    }
    void push(int32_t type, double due = 0.0)
    {
        // The list takes over the new trigger; the tests do not delete what they push unless they
        // pop it again.
        device.getExecuteTriggers().pushTrigger(new FractionTrigger(type, due, 0.0, 0.0, 0, 0.0, false));
    }
    // Makes the current set slice from out of a run into a run.
    void applyInRun(int32_t mode, double timeSlice, int32_t fractions = 1)
    {
        // This is a reference into the device, so the edits are what processTriggerMode then sees.
        // The in-run flag has to be set before that call, because a repetition is started only
        // inside a run.
        TriggerModeComplete& current = device.getCurrentTriggerMode();
        current.mode = mode;
        current.timeSlice = timeSlice;
        current.numberOfFractions = fractions;
        device.setInRun(true);
        device.processTriggerMode(0.0);
    }

    // The admin is declared before the device, so it already has a pid when the constructor body
    // runs and it outlives the device on destruction.
    KeepingPeer admin{"RepetitiveNotificationAdminProcess"};
    DeviceFractionCollection device;
};

// ResolveToTarget is a free function without state of its own, so a test passes it the receiving
// peer's pid through this variable.
std::atomic<int32_t> syncTarget{0};
int32_t ResolveToTarget(SyncSignal&)
{
    return syncTarget.load();
}

// The caller owns the returned command. The sync number is what later tells which of several
// commands an answer belongs to.
TotabSignal* CommandWithSync(int32_t token, int32_t syncNumber)
{
    auto* command = new TotabSignal(token);
    command->setSyncSignal(new SyncSignal(true, syncNumber, 0));
    return command;
}
}  // namespace

TEST(FractionCollectionRunTest, AStopWithoutAStartOnlyMeasuresTheRun)
{
    Collector collector;
    // No start was seen, so the length counts from zero: 12.5 - 0 = 12.5. Nothing is put in the
    // trigger list, since there is no run to end.
    collector.device.processRunTimerRunStopSignal(12.5);
    EXPECT_DOUBLE_EQ(12.5, collector.device.getLastRunLength());
    EXPECT_TRUE(collector.triggerTypes().empty());
    // The stop time arrives in hundredths of a second: 12345 becomes 123.45.
    collector.device.processRunTimerStopTimeSignal(12345);
    EXPECT_DOUBLE_EQ(123.45, collector.device.getStopTime());
}

TEST(FractionCollectionRunTest, AStartDuringAnAnalysisKeepsTheTriggersAndAStopKeepsOnlyItsOwn)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    // The analysis has to be open before the run starts, since that is what makes the start keep
    // triggers already waiting.
    device.processRunTimerAnalysisStartSignal(1.0, 7);
    EXPECT_TRUE(device.isInAnalysis());
    collector.push(FractionTrigger::TRIG_TYPE_MAN_BOF, 5.0);
    device.processRunTimerRunStartSignal(2.0, 3);
    // The triggers are searched for by type, so the test does not depend on what else waits or in
    // which order.
    std::vector<int32_t> types = collector.triggerTypes();
    EXPECT_NE(types.end(), std::find(types.begin(), types.end(), FractionTrigger::TRIG_TYPE_MAN_BOF));
    EXPECT_NE(types.end(), std::find(types.begin(), types.end(), FractionTrigger::TRIG_TYPE_START_RUN));

    // At the stop the run's and the analysis's own triggers stay, a time slice goes.
    collector.push(FractionTrigger::TRIG_TYPE_END_ANALYSIS, 50.0);
    collector.push(FractionTrigger::TRIG_TYPE_TIME_NEXT, 60.0);
    // The run began at 2.0 and stops at 10.0, which gives the length of 8.0. The manual trigger
    // that survived the start is dropped here together with the time slice.
    device.processRunTimerRunStopSignal(10.0);
    EXPECT_DOUBLE_EQ(8.0, device.getLastRunLength());
    types = collector.triggerTypes();
    EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), FractionTrigger::TRIG_TYPE_TIME_NEXT));
    EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), FractionTrigger::TRIG_TYPE_MAN_BOF));
    EXPECT_NE(types.end(), std::find(types.begin(), types.end(), FractionTrigger::TRIG_TYPE_END_ANALYSIS));
    EXPECT_NE(types.end(), std::find(types.begin(), types.end(), FractionTrigger::TRIG_TYPE_STOP_RUN));

    // A start without an analysis clears the map.
    device.processRunTimerAnalysisStopSignal();
    EXPECT_EQ(2, device.getFirstPositionMode());
    collector.push(FractionTrigger::TRIG_TYPE_MAN_BOF, 5.0);
    device.processRunTimerRunStartSignal(20.0, 4);
    types = collector.triggerTypes();
    EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), FractionTrigger::TRIG_TYPE_MAN_BOF));
}

TEST(FractionCollectionRunTest, TheEndOfRunIsAnsweredAtHomeAndAReplacedRequestIsAnsweredAtOnce)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    KeepingPeer sequencer("SyncManager");
    // The target has to be known before a command is answered, because the resolver reads it at
    // the time of the call.
    syncTarget = sequencer.pid();
    SyncSignal::setSyncResolver(&ResolveToTarget);

    // At home the command answers at once and keeps nothing.
    device.setCurrentPosition(device.getPositions().specialPosition(FractionCollectionPosition::HOME_POS));
    std::unique_ptr<TotabSignal> atHome(CommandWithSync(19315, 11));
    EXPECT_EQ(0, device.doFractionCollectionENDRUN_DONE(*atHome));
    EXPECT_FALSE(device.isEndRunDonePending());

    // Elsewhere it waits; a second request takes its place and the first one is answered.
    device.setCurrentPosition(FractionCollectionPosition(1, 1, 1, 1, 1, NORMAL));
    std::unique_ptr<TotabSignal> first(CommandWithSync(19315, 12));
    std::unique_ptr<TotabSignal> second(CommandWithSync(19315, 13));
    EXPECT_EQ(0, device.doFractionCollectionENDRUN_DONE(*first));
    EXPECT_TRUE(device.isEndRunDonePending());
    EXPECT_EQ(0, device.doFractionCollectionENDRUN_DONE(*second));
    // The first sync signal to reach the peer carries 12. Number 13 is still pending, and 11,
    // answered at home, did not come this way before it.
    SyncSignal* answered = sequencer.waitFor<SyncSignal>();
    ASSERT_NE(nullptr, answered);
    EXPECT_EQ(12, answered->getSyncNumber());
    EXPECT_TRUE(device.isEndRunDonePending());
    // The resolver is a static setting shared by the whole program, so it is taken back before the
    // peer it points to goes away.
    SyncSignal::setSyncResolver(nullptr);
}

// The slice spreads the fractions over the rest of the run and the largest delay of the external
// sources, which the last fractions still collect.
TEST(FractionCollectionRunTest, TheNumberOfFractionsSliceComesFromTheStopTimeAndIsAtLeastOneSecond)
{
    constexpr int32_t KIND_GPIO = 3;
    const struct
    {
        uint32_t stopHundredths;
        int32_t fractions;
        double lineDelay;  // of remote line 2, in delay mode 1
        double slice;      // 0: no repetition
    } cases[] = {{60000, 10, 0.0, 60.0}, {60000, 10, 40.0, 64.0}, {60000, 10000, 0.0, 1.0}, {0, 10, 40.0, 0.0}};
    for (const auto& each : cases)
    {
        Collector collector;
        collector.device.processRunTimerStopTimeSignal(each.stopHundredths);
        // The delay counts towards the slice in delay mode 1, so mode and delay are both set
        // before the trigger mode is processed.
        EXPECT_EQ(0, collector.device.setFractionCollectionExternalSourceDelayMode(KIND_GPIO, 2, 1));
        EXPECT_EQ(0, collector.device.setFractionCollectionExternalSourceDelay(KIND_GPIO, 2, each.lineDelay));
        // The time slice of 6 has no influence in mode 2; it is passed to show that the slice is
        // computed from the fractions instead.
        collector.applyInRun(2, 6.0, each.fractions);
        // The first fraction begins at once in every case.
        EXPECT_EQ(std::vector<int32_t>{FractionTrigger::TRIG_TYPE_NOF_NEXT}, collector.triggerTypes());
        if (each.slice == 0.0)
        {
            EXPECT_EQ(0u, collector.device.repetitionCount());
            continue;
        }
        auto* start = collector.admin.waitFor<RepetitiveNotificationStartSignal>();
        ASSERT_NE(nullptr, start) << each.fractions;
        EXPECT_DOUBLE_EQ(each.slice, start->getTimeSlice());
        EXPECT_EQ(1, start->getMode());
    }
}

TEST(FractionCollectionRunTest, AChangedSliceReplacesTheRepetitionAndTheRunsEndStopsItSilently)
{
    Collector collector;
    DeviceFractionCollection& device = collector.device;
    // Mode 1 slices by the time given, so this start carries 6 s and becomes the repetition that
    // the later steps replace.
    collector.applyInRun(1, 6.0);
    auto* first = collector.admin.waitFor<RepetitiveNotificationStartSignal>();
    ASSERT_NE(nullptr, first);
    const int32_t firstId = first->getId();
    // An id is a fixed high byte with a counter below it. 0x1000001 is counter 1; 0x1000000,
    // counter 0, is the value read when no repetition runs.
    EXPECT_EQ(0x1000001, firstId);

    // The same slice again needs no processing; another one does, and replaces the repetition.
    device.getCurrentTriggerMode().timeSlice = 6.0;
    EXPECT_FALSE(device.isProcessingNecessaryDueToChangeOfTriggerMode());
    device.getCurrentTriggerMode().timeSlice = 10.0;
    EXPECT_TRUE(device.isProcessingNecessaryDueToChangeOfTriggerMode());
    device.processTriggerMode(5.0);
    auto* stop = collector.admin.waitFor<RepetitiveNotificationStopSignal>();
    ASSERT_NE(nullptr, stop);
    EXPECT_EQ(firstId, stop->getId());
    // The argument is an index from zero among the kept signals of that type, so 1 asks for the
    // second start.
    auto* second = collector.admin.waitFor<RepetitiveNotificationStartSignal>(1);
    ASSERT_NE(nullptr, second);
    EXPECT_DOUBLE_EQ(10.0, second->getTimeSlice());
    EXPECT_EQ(second->getId(), device.getRunningRepetitionId());

    // A notification of the stopped repetition makes no trigger; one of the running one does.
    const size_t waiting = device.getExecuteTriggers().size();
    device.processRepetitiveNotification(firstId, 6.0, 0.0);
    // This id was never given out. An unknown id is ignored just like that of the stopped
    // repetition.
    device.processRepetitiveNotification(0x1000099, 6.0, 0.0);
    EXPECT_EQ(waiting, device.getExecuteTriggers().size());
    device.processRepetitiveNotification(second->getId(), 15.0, 0.0);
    EXPECT_EQ(waiting + 1, device.getExecuteTriggers().size());
    // The confirmed stop removes the first repetition from the device's books, and only the
    // replacement is still counted.
    device.processRepetitiveNotificationStopSig(firstId);
    EXPECT_EQ(1u, device.repetitionCount());

    // The run's end stops the running repetition without an AEQUI_OFF trigger.
    device.setInRun(false);
    device.getCompleteTriggerMode().inRun = false;
    device.processTriggerMode(20.0);
    auto* stopped = collector.admin.waitFor<RepetitiveNotificationStopSignal>(1);
    ASSERT_NE(nullptr, stopped);
    EXPECT_EQ(second->getId(), stopped->getId());
    EXPECT_EQ(0x1000000, device.getRunningRepetitionId());
}

// Each row gives a previous mode, a next mode and whether the slices are equal. Staying in mode 1,
// 2, 3 or 6 asks for processing only when a slice changed, while 4 and 7 do not ask even then. In
// the rows with modes 0, 9 and 10 processing is necessary although nothing differs.
TEST(FractionCollectionRunTest, WithoutAPeakTheProcessingTableAnswersRowByRow)
{
    const struct
    {
        int32_t previous;
        int32_t next;
        bool same;
        bool necessary;
    } cases[] = {
        {1, 1, true, false}, {1, 1, false, true}, {1, 5, true, false}, {2, 2, true, false}, {2, 2, false, true},
        {3, 3, true, false}, {3, 6, true, false}, {4, 4, false, false}, {4, 5, true, true}, {4, 7, true, false},
        {5, 1, true, false}, {5, 4, true, true}, {5, 5, true, false}, {6, 3, true, false}, {6, 6, false, true},
        {7, 4, true, false}, {7, 7, false, false}, {8, 6, false, false}, {0, 0, true, true}, {9, 9, true, true},
        {10, 10, true, true}, {1, 3, true, true},
    };
    for (const auto& each : cases)
    {
        Collector collector;
        TriggerModeComplete& previous = collector.device.getPreviousTriggerMode();
        TriggerModeComplete& current = collector.device.getCurrentTriggerMode();
        previous.mode = each.previous;
        current.mode = each.next;
        // A changed row makes all three slice values differ by one, so whichever of them the mode
        // in question looks at has changed.
        current.timeSlice = each.same ? previous.timeSlice : previous.timeSlice + 1.0;
        current.volumeSlice = each.same ? previous.volumeSlice : previous.volumeSlice + 1.0;
        current.numberOfFractions = each.same ? previous.numberOfFractions : previous.numberOfFractions + 1;
        EXPECT_EQ(each.necessary, collector.device.isProcessingNecessaryDueToChangeOfTriggerMode())
            << each.previous << " -> " << each.next << (each.same ? " same" : " changed");
    }
}

TEST(FractionCollectionRunTest, RepetitionIdsKeepTheirHighByteAndStartAgainAtOneAfterTheLast)
{
    DeviceFractionCollection device;
    int32_t id = 0x1000000;
    device.nextRepetitionId(id);
    EXPECT_EQ(0x1000001, id);
    // The counter stands at 1 here, so the loop's last pass, with n = 0xFFFFFE, leaves it at
    // exactly that value, one short of the highest the three low bytes can hold.
    for (int32_t n = 2; n < 0xFFFFFF; ++n)
        device.nextRepetitionId(id);
    EXPECT_EQ(0x1FFFFFE, id);
    device.nextRepetitionId(id);
    EXPECT_EQ(0x1FFFFFF, id);
    // A plain increment would give 0x2000000 and spill into the high byte. The counter instead
    // restarts at 1, skipping 0 because 0x1000000 means that nothing is running.
    device.nextRepetitionId(id);
    EXPECT_EQ(0x1000001, id);
}

TEST(FractionCollectionRunTest, TheRunsFractionDataEndsOnlyOnceItsLastRecordIsWritten)
{
    // Record numbers and announced structures are kept per block, outside any device, so they are
    // cleared before and after to keep tests from affecting each other.
    FractionDataRecord::removeBlockInfo();
    KeepingPeer manager("RawDataManagerProcess");
    KeepingPeer timer("RawDataTimerProcess");
    DeviceFractionCollection device;
    InitSignal init(OSUtil::GetCurrentBlock(), 1);
    init.setPid("RawDataManagerProcess", manager.pid());
    init.setPid("RawDataTimerProcess", timer.pid());
    device.initPhase1(&init);
    // The timer is asked to tell the device of every run's stop, and of nothing else.
    const RawDataTimerRegistrationSignal* registration = timer.waitFor<RawDataTimerRegistrationSignal>(0);
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ(1, registration->GetWord());
    // The base number 300 yields three consecutive sources: 300 and 301 for the fractions and 302
    // for the rinse records.
    FractionDataConfigSig configuration(300);
    device.handleFractionDataConfig(&configuration);
    const auto stamp = [](int64_t ticks, uint32_t run) {
        auto made = std::make_unique<RawDataTimeStamp>();
        made->SetTicks(ticks);
        made->SetRunId(run);
        return made;
    };
    // An open record (no end yet) holds the end of its run's data back.
    device.insertFractionRecord(std::make_unique<FractionDataRecord>(
        7, 3, 0, 1, 1, 1, 1, 1, 1, 0, 1, "PeakDet1", FractionDataRecord::RunTimePoint{1.0, 1.0, 0.0}, 600.0, 300,
        manager.pid(), timer.pid(), nullptr));
    // The end signals the timer has been given, as "source:run".
    const auto ends = [&] {
        std::vector<std::string> found;
        for (RawDataEndSignal* end : timer.all<RawDataEndSignal>())
            found.push_back(std::to_string(end->GetSourceNumber()) + ":" + std::to_string(end->GetValue()));
        return found;
    };
    // The stamp names run 5. Sources 300 and 301 are held back by the open record, so only 302:5
    // goes out.
    device.processRawDataStartStopSignal(stamp(100, 5));
    EXPECT_EQ(5, device.getRawDataRunId());
    EXPECT_EQ(1, device.incompleteFractionRecords());
    // Only the rinse records' source, which has none open, ends.
    ASSERT_NE(nullptr, timer.waitFor<RawDataEndSignal>(0));
    EXPECT_EQ((std::vector<std::string>{"302:5"}), ends());

    // Without records the ends of the fraction sources and of the rinse records' source go to the timer,
    // to be forwarded to the manager.
    DeviceFractionCollection empty;
    // The second device shares the peers with the first, so the timer's kept signals run on: index
    // 3 below is the fourth end signal, the last of this device's three.
    empty.initPhase1(&init);
    empty.handleFractionDataConfig(&configuration);
    empty.processRawDataStartStopSignal(stamp(200, 6));
    ASSERT_NE(nullptr, timer.waitFor<RawDataEndSignal>(3));
    EXPECT_EQ((std::vector<std::string>{"302:5", "300:6", "301:6", "302:6"}), ends());
    // Index 2 is the end of source 301 for run 6. The timer receives it with the manager's pid as
    // the address to forward it to.
    EXPECT_EQ(manager.pid(), timer.all<RawDataEndSignal>()[2]->GetForwardPid());
    FractionDataRecord::removeBlockInfo();
}

namespace
{
constexpr int32_t CANCEL_FRACTION = FractionTrigger::TRIG_TYPE_CANCEL_FRACTION;
constexpr char DETECTOR[] = "P5109K:DEAAB00237";

// Peak-detector set 1 on the detector's signal 1 with a delay of 5 s, switched on or off.
void NameDetector(DeviceFractionCollection& device, int32_t on)
{
    // The set is a reference into the device, so the commands below act on the device's own
    // parameters. They are given as command objects with argument lists, the form in which the
    // setters take them.
    PeakDetectorParamsComplete& set = device.getPeakDetectorParams(1);
    TotabSignal named(19058);
    named.setArgList(std::make_unique<ParElemStr>(DETECTOR, ParElem::DIR_INOUT, false, 1, false));
    // The arguments are chained in the order they are read: the detector's name first, then its
    // signal number.
    named.getArgList()->setNext(std::make_unique<ParElemInt>(1, ParElem::DIR_INOUT, false, 1, false));
    (void)set.setPeakDetector(named);
    TotabSignal switched(19026);
    switched.setArgList(std::make_unique<ParElemInt>(on, ParElem::DIR_INOUT, false, 1, false));
    (void)set.setOn(switched);
    (void)set.setDelayMode(1);
    (void)set.setDelay(5.0);
}

// Kind 3 is a remote line and gets a line's name; any other kind gets the detector named by
// NameDetector, so that the device can match trigger and set. The trigger is meant to be handed to
// the device, and the tests do not delete it themselves.
FractionTrigger* ExternalTrigger(int32_t type, int32_t kind, int32_t signal, double due, int32_t delayMode)
{
    auto* trigger = new FractionTrigger(type, due, 0.0, 0.0, delayMode, 0.0, false);
    trigger->setSourceKind(kind);
    trigger->setSourceName(kind == 3 ? "QTN_PEAKTRIGGER_1" : DETECTOR);
    trigger->setSignalId(signal);
    return trigger;
}

// A slicing collector in a run with its first slice taken out of the list, collecting in state.
void SliceInRun(Collector& collector, int32_t mode, int32_t state)
{
    collector.applyInRun(mode, 6.0);
    ASSERT_NE(nullptr, collector.admin.waitFor<RepetitiveNotificationStartSignal>());
    // Which of the two slices waits depends on the mode. For the absent type popTriggerByType
    // gives null, and deleting null does nothing. With the slice gone, whatever is in the list
    // later came from the trigger under test.
    for (int32_t slice : {FractionTrigger::TRIG_TYPE_TIME_NEXT, FractionTrigger::TRIG_TYPE_VOL_NEXT})
        delete collector.device.getExecuteTriggers().popTriggerByType(slice);
    collector.device.setCollectingState(state, nullptr);
}
}  // namespace

// A delayed begin of an external source while slices run outside peaks brings a CANCEL_FRACTION trigger,
// due the hardware's cancel advance before the begin; in other modes none.
TEST(FractionCollectionRunTest, ADelayedExternalBeginInModesFiveAndSixBringsItsCancelTheAdvanceBefore)
{
    const struct
    {
        int32_t type;
        int32_t kind;
        int32_t mode;
        bool cancel;
    } cases[] = {
        {FractionTrigger::TRIG_TYPE_PDET_BOP, 2, 5, true},
        {FractionTrigger::TRIG_TYPE_PDET_BOP, 1, 6, true},
        {FractionTrigger::TRIG_TYPE_GPIO_BOF, 3, 6, true},
        {FractionTrigger::TRIG_TYPE_PDET_BOP, 2, 1, false},
        {FractionTrigger::TRIG_TYPE_PDET_PRE_EOP, 2, 5, false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(FractionTrigger::getTriggerTypeString(each.type) + " mode " + std::to_string(each.mode));
        Collector collector;
        DeviceFractionCollection& device = collector.device;
        // The third value, 0.8 s, is the cancel advance that the expected due time below
        // subtracts.
        FractionDelaySensorConfigSig configuration(0.0, 0.0, 0.8, 1);
        device.handleDelaySensorConfig(&configuration);
        NameDetector(device, 1);
        SliceInRun(collector, each.mode, 1);
        // The begin is processed at its due time of 10 but carries delay mode 1, so it goes back
        // into the list with a later due time instead of taking effect.
        device.processSingleTrigger(ExternalTrigger(each.type, each.kind, 1, 10.0, 1), 10.0);
        FractionTrigger* cancel = device.getExecuteTriggers().popTriggerByType(CANCEL_FRACTION);
        ASSERT_EQ(each.cancel, cancel != nullptr);
        if (cancel == nullptr)
            continue;
        // Peak detectors are delayed by their set's 5 s, remote lines without a set by nothing.
        const double delay = each.kind == 3 ? 0.0 : 5.0;
        // For a peak detector this is 10 + 5 - 0.8 = 14.2; for the remote line it is 10 - 0.8 =
        // 9.2, which is already past when the trigger is processed at 10.
        EXPECT_DOUBLE_EQ(10.0 + delay - 0.8, cancel->getDueTime());
        EXPECT_EQ(each.kind, cancel->getSourceKind());
        EXPECT_EQ(1, cancel->getSignalId());
        // The delay is already part of the due time, so the cancel carries delay mode 0 and is not
        // delayed a second time.
        EXPECT_EQ(0, cancel->getDelayMode());
        FractionTrigger* begin = device.getExecuteTriggers().popTriggerByType(each.type);
        ASSERT_NE(nullptr, begin);
        EXPECT_DOUBLE_EQ(10.0 + delay, begin->getDueTime());
        // Popping a trigger hands it to the caller, who must delete it.
        delete begin;
        delete cancel;
    }
}

// A CANCEL_FRACTION stops the slicing only for a switched-on peak-detector set of its source and signal,
// in modes 5 and 6, while a time-based fraction is collected.
TEST(FractionCollectionRunTest, ACancelStopsTheSlicingOnlyForASwitchedOnDetectorDuringATimeBasedFraction)
{
    // The first two rows meet every condition. Each later row breaks exactly one: the mode, the
    // source kind, the on switch, the signal number, and in the last two the collecting state.
    const struct
    {
        int32_t mode;
        int32_t kind;
        int32_t on;
        int32_t signal;
        int32_t state;
        bool stops;
    } cases[] = {
        {5, 2, 1, 1, 1, true},
        {6, 1, 1, 1, 1, true},
        {1, 2, 1, 1, 1, false},
        {5, 3, 1, 1, 1, false},
        {5, 2, 0, 1, 1, false},
        {5, 2, 1, 2, 1, false},
        {5, 2, 1, 1, 2, false},
        {5, 2, 1, 1, 0, false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(each.mode) + " kind " + std::to_string(each.kind) + " on " +
                     std::to_string(each.on) + " signal " + std::to_string(each.signal) + " state " +
                     std::to_string(each.state));
        Collector collector;
        DeviceFractionCollection& device = collector.device;
        NameDetector(device, each.on);
        SliceInRun(collector, each.mode, each.state);
        const int32_t running = device.getRunningRepetitionId();
        // A repetition must be running first, or the comparison below could not tell a stop from a
        // start that never happened.
        ASSERT_NE(0x1000000, running);
        device.processSingleTrigger(ExternalTrigger(CANCEL_FRACTION, each.kind, each.signal, 1.0, 0), 1.0);
        EXPECT_EQ(each.stops ? 0x1000000 : running, device.getRunningRepetitionId());
        // The list is empty in every row, so the cancel leaves no further trigger behind whether
        // or not it stops the slicing.
        EXPECT_NE(std::string::npos, device.getExecuteTriggers().printList().find("is empty"));
    }
}

TEST(FractionCollectionRunTest, TheRawDataSourcesAreNamedAtTheManagerForEachNewBaseNumber)
{
    KeepingPeer manager("RawDataManagerProcess");
    DeviceFractionCollection device;
    InitSignal init(OSUtil::GetCurrentBlock(), 1);
    init.setPid("RawDataManagerProcess", manager.pid());
    device.initPhase1(&init);
    // TakeInfo hands the item over to the caller, so a signal read once has nothing left to give
    // and would appear as -1 with an empty name. That is why the later check looks only at entries
    // from index 3 on.
    const auto named = [&] {
        std::vector<std::pair<int, std::string>> sources;
        for (RawDataPointInfoSignal* signal : manager.all<RawDataPointInfoSignal>())
        {
            const std::unique_ptr<RawDataItem> item = signal->TakeInfo();
            const auto* info = dynamic_cast<const RawDataInfo*>(item.get());
            sources.emplace_back(info == nullptr ? -1 : info->GetSourceNumber(), info == nullptr ? "" : info->GetName());
        }
        return sources;
    };
    // No base number yet: nothing is named.
    EXPECT_TRUE(named().empty());
    FractionDataConfigSig configuration(200);
    device.handleFractionDataConfig(&configuration);
    // Signals reach the peer asynchronously, so the test waits for the count before it reads the
    // names.
    ASSERT_TRUE(WaitUntil([&] { return manager.all<RawDataPointInfoSignal>().size() == 3; }));
    const std::vector<std::pair<int, std::string>> first{{200, "FractionData"}, {201, "FractionEvents"}, {202, "RinseNeedleData"}};
    EXPECT_EQ(first, named());
    // The same base again names nothing twice, which the manager would refuse; a new one names its three.
    device.handleFractionDataConfig(&configuration);
    FractionDataConfigSig moved(300);
    device.handleFractionDataConfig(&moved);
    // Six is three for base 200 and three for base 300. Had the repeated base been named again,
    // index 3 would hold 200 and not 300.
    ASSERT_TRUE(WaitUntil([&] { return manager.all<RawDataPointInfoSignal>().size() == 6; }));
    const std::vector<std::pair<int, std::string>> next = named();
    EXPECT_EQ((std::pair<int, std::string>{300, "FractionData"}), next[3]);
    EXPECT_EQ((std::pair<int, std::string>{302, "RinseNeedleData"}), next[5]);
}
