// The rinse-needle program and the purge of the fraction-collection device: the start by command, by
// the trigger mode and by a cluster master, the steps that the sequencer lists -45 and -145 send, the
// wait between valve switches, the end and the abort, the cluster's hand-over from member to member,
// and the purge of a hardware side that cannot rinse.
#include "DeviceFractionCollection.h"

#include "Cosy.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FractionCollectionPurgeSig.h"
#include "FractionTrigger.h"
#include "OSUtilClock.h"
#include "RawDataTimeStamp.h"
#include "RinseNeedleDataRecord.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TriggerModeComplete.h"

namespace
{
// Runs the rinse as a sequencer list whose steps call back into the exec methods, or as a purge
// carried out by the hardware. mRinseProgramActive ties it together: 1 is a command for this
// module, 2 for all members and 3 for one other member, 4 and 5 come from the trigger mode alone
// or in a cluster, 6 is a list started directly, and 7 a request of the master. The finish methods
// read it to decide whom to tell and whether the next member follows, so it must be set before a
// start and cleared only after the end is handled.
TraceScope rinseScope("FractionCollectionRinse");

constexpr int32_t DONE = 0;
constexpr int32_t BUSY = 101;
constexpr int32_t REFUSED = 502;
constexpr int32_t NO_RINSE_HARDWARE = 752;
constexpr int32_t CLUSTER_SLAVE = 3851;
constexpr const char* RINSE_MAIN = "-45";
constexpr const char* RINSE_SUB = "-145";
constexpr int32_t RINSE_LOOP_SYNC = 80145;
constexpr int32_t TRIGGER_RINSE_END = 417;
constexpr int32_t TRIGGER_RINSE_START = 418;
constexpr int32_t TRIGGER_PURGE_END = 419;
constexpr int32_t TRIGGER_PURGE_START = 420;
constexpr int32_t EVENT_RINSE_DONE = 4773;
constexpr int32_t CLUSTER_EVENT_START_RINSE = 9;
constexpr int32_t CLUSTER_EVENT_RINSE_STEP_DONE = 10;
constexpr int32_t CLUSTER_EVENT_ABORT_RINSE = 11;
constexpr int32_t TRIGGER_MODE_RINSE = 10;
constexpr int32_t PURGE_DONE = 0;
constexpr int32_t PURGE_START = 1;
constexpr int32_t PURGE_ABORT = 2;
constexpr int32_t SWITCH_VALVE_TO_WASTE = 33;
constexpr int32_t RINSE_FINISH = 22;
constexpr int32_t LAST_MEMBER = 10;
constexpr uint8_t QUEUED = 1;

// Used for trace lines only.
std::string fixed3(double value)
{
    return TraceFormat("%.3f", value);
}

// Wall-clock seconds with a millisecond fraction, used for the estimated end of the rinse and not
// for run times.
double now()
{
    uint32_t milliseconds = 0;
    const int64_t seconds = OSUtil::GetTime(&milliseconds);
    return static_cast<double>(seconds) + milliseconds / 1000.0;
}
}  // namespace

// Writes a line to the diagnostic buffer if there is one. Callers pass the program state, an abort
// reason, or a negative number for a refusal; purges add 10 to the state.
void DeviceFractionCollection::enterRinseLine(int32_t reason)
{
    if (DiagBuffer* buffer = diagBuffer("FC_RinseProgram"))
        buffer->enter(nullptr, reason, rinseRepetitions, rinseOpenTime, rinseCloseTime);
}

bool DeviceFractionCollection::isStandAlone() const
{
    return cluster.getClusterState() == FractionCollectionCluster::UNCLUSTERED;
}

// Member 0 means all members and 1 this module. Standing alone, both rinse this module and a
// higher number is refused. In a cluster only the master may start, and a number from 2 on must
// belong to a member. The first check that fails gives the reply, and no state has been changed by
// then.
int32_t DeviceFractionCollection::doFractionCollectionRINSE(int32_t member)
{
    int32_t reply = DONE;
    if (isInAnalysis())
        reply = BUSY;
    else if (!isRinsingPossible() && !isPurgePossible())
        reply = NO_RINSE_HARDWARE;
    else if (mRinseProgramActive != 0)
        reply = BUSY;
    else if (!isStandAlone() && !cluster.isMaster())
        reply = CLUSTER_SLAVE;
    else if (isStandAlone() ? member > 1 : member >= 2 && !cluster.isClusterMember(member))
        reply = REFUSED;
    if (reply != DONE)
    {
        enterRinseLine(-1);
        return reply;
    }
    TRACE_STREAM(rinseScope, 1, "doFractionCollectionRINSE( " << member << " )");
    if (isStandAlone() || member == 1)
    {
        // Set before the start, because execFractionCollectionRINSE_BEGIN would take a state of 0
        // for a directly started list and make it 6.
        mRinseProgramActive = 1;
        startOnThisModule("doFractionCollectionRINSE");
    }
    else
    {
        mRinseProgramActive = member != 0 ? 3 : 2;
        startRinseProgramInFCCluster(member);
    }
    return DONE;
}

// A configured interval, anything but -1, is used for both times. Without flow both are 1.0.
void DeviceFractionCollection::computeRinseTimes()
{
    const double flow = getFlow();
    if (rinseInterval != -1)
        rinseOpenTime = rinseCloseTime = rinseInterval;
    else if (flow <= 0.0)
        rinseOpenTime = rinseCloseTime = 1.0;
    else
    {
        // Lets five dead volumes pass at a flow given per minute. With a dead volume of 10 and a
        // flow of 600 this is 50 / 10 = 5 seconds. At 12000 it is 0.25, and the close time becomes
        // five times that, 1.25.
        rinseOpenTime = 5.0 * deadVolumeValveToTip / (flow / 60.0);
        rinseCloseTime = rinseOpenTime * (flow < 10000.0 ? 1.0 : flow < 100000.0 ? 5.0 : 10.0);
    }
}

// Rinsing is preferred; the purge is used only when this module can't rinse.
void DeviceFractionCollection::startOnThisModule(const char* caller)
{
    if (isRinsingPossible())
        startRinseProgram(caller);
    else
        startPurging(caller);
}

void DeviceFractionCollection::startRinseProgram(const char* caller)
{
    // The times must be ready before the list starts, since its wait steps and the estimated
    // duration use them.
    computeRinseTimes();
    TRACE_STREAM(rinseScope, 1,
                 caller << "(): repetitions " << rinseRepetitions << ", open-time " << fixed3(rinseOpenTime)
                        << ", close-time " << fixed3(rinseCloseTime));
    enterRinseLine(mRinseProgramActive);
    Cosy::startList(RINSE_MAIN, 0, nullptr);
}

void DeviceFractionCollection::startPurging(const char* caller)
{
    TRACE_STREAM(rinseScope, 1, "startPurging( " << caller << " ): " << mRinseProgramActive);
    enterRinseLine(mRinseProgramActive + 10);
    // Tells abortRinseOnThisModule that there is a purge to abort, whatever the program state is.
    purgeRunning = 1;
    // The purge shows as running from its start on.
    EventController::sendTrigger(TRIGGER_PURGE_START);
    (void)hwInterface.enqueueRequest(new FractionCollectionPurgeSig(PURGE_START, QUEUED), getRunTime());
}

// First step of the list. It refuses if this member is not the active one, or if an analysis runs
// in a mode other than rinse. Otherwise it moves to the rinse position, estimates the end and
// opens a data record.
int32_t DeviceFractionCollection::execFractionCollectionRINSE_BEGIN(TotabSignal& command)
{
    if (!cluster.isActive() ||
        (isInAnalysis() && currentTriggerMode() != TRIGGER_MODE_RINSE))
    {
        TRACE_STREAM(rinseScope, 1, "execFractionCollectionRINSE_BEGIN(): REFUSED!");
        enterRinseLine(-3);
        mRinseProgramActive = 0;
        return BUSY;
    }
    if (mRinseProgramActive == 0)
    {
        mRinseProgramActive = 6;
        computeRinseTimes();
        enterRinseLine(6);
    }
    // In states 2, 3 and 5 the start was already reported by startRinseProgramInFCCluster.
    if (mRinseProgramActive == 1 || mRinseProgramActive == 4 || mRinseProgramActive == 6 || mRinseProgramActive == 7)
        EventController::sendTrigger(TRIGGER_RINSE_START);
    rinseAbortReason = 0;
    // Remembers the position from before the move to the rinse position.
    mRinseReturnPosition = mCurrPosition;
    TRACE_STREAM(rinseScope, 1, "execFractionCollectionRINSE_BEGIN(): " << mRinseProgramActive);
    FractionTrigger* move = newOwnTrigger(FractionTrigger::TRIG_TYPE_MOVE_TO_RINSE, getRunTime(), 0);
    (void)move->storeCompletionSync(command.takeSyncSignalIfAny());
    pushTrigger(move);
    // With 5 seconds open, 5 closed and 3 repetitions this is 30. A master that rinses all of 4
    // members expects 120, and the end is set 2 seconds later.
    double duration = (rinseOpenTime + rinseCloseTime) * rinseRepetitions;
    if (cluster.isMaster() && (mRinseProgramActive == 2 || mRinseProgramActive == 5))
        duration *= cluster.getNumberOfClusterMembers();
    rinseEndTime = now() + duration + 2.0;
    auto record = std::make_unique<RinseNeedleDataRecord>(
        analysisId, runId, getRunTime(), rinseInterval, rinseRepetitions, rinseOpenTime, rinseCloseTime, getFlow(),
        rawDataSources[2], rawDataManagerPid, diagBuffer("FC_RinseNeedleDataFile"));
    const int32_t number = record->getRecordNumber();
    rinseRecords[number] = std::move(record);
    requestRawDataTimeStamp();
    return DONE;
}

// Closes the first record with the abort reason, 0 for a normal end. A run time of 0.0 is replaced
// by the length of the last run. The record stays in the map unless setEnd returns true.
void DeviceFractionCollection::endRinseRecord()
{
    if (rinseRecords.empty())
        return;
    const double time = getRunTime();
    auto first = rinseRecords.begin();
    if (first->second->setEnd(time != 0.0 ? time : lastRunLength, rinseAbortReason))
        rinseRecords.erase(first);
}

int32_t DeviceFractionCollection::execFractionCollectionRINSE_SWITCHVALVE(TotabSignal& command, int32_t toNeedle)
{
    TRACE_STREAM(rinseScope, 1, "execFractionCollectionRINSE_SWITCHVALVE(): to " << (toNeedle == 1 ? "Needle" : "Waste"));
    FractionTrigger* trigger = newOwnTrigger(
        toNeedle == 1 ? FractionTrigger::TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_RINSE : SWITCH_VALVE_TO_WASTE, getRunTime(), 0);
    (void)trigger->storeCompletionSync(command.takeSyncSignalIfAny());
    pushTrigger(trigger);
    return DONE;
}

// Does not block: it keeps the command's sync signal and the end time, and processRinseWait
// answers when the time is up.
int32_t DeviceFractionCollection::execFractionCollectionRINSE_WAIT(TotabSignal& command, int32_t open)
{
    const double time = open == 1 ? rinseOpenTime : rinseCloseTime;
    TRACE_STREAM(rinseScope, 1, "execFractionCollectionRINSE_WAIT(): time " << fixed3(time));
    // An earlier wait that is still pending completes now: its list would wait on it for ever.
    completePendingRinseWait();
    pendingRinseWait.reset(command.takeSyncSignalIfAny());
    // Rounded to whole milliseconds: 1.25 seconds adds 1250 ticks. It must be set after the
    // earlier wait was completed, because that resets it to 0.
    rinseWaitEndMs = OSUtil::GetMsTicks64() + static_cast<uint64_t>(time * 1000.0 + 0.5);
    runCyclicTimer();
    return DONE;
}

void DeviceFractionCollection::processRinseWait()
{
    // An end time of 0 means that no wait is pending.
    if (rinseWaitEndMs == 0 || OSUtil::GetMsTicks64() < rinseWaitEndMs)
        return;
    TRACE_STREAM(rinseScope, 1, "processRinseWait(): WAIT expired");
    completePendingRinseWait();
}

void DeviceFractionCollection::completePendingRinseWait()
{
    rinseWaitEndMs = 0;
    // The signal is released before it is sent, so the member is empty afterwards and the same
    // wait can't be answered twice.
    if (pendingRinseWait != nullptr)
        pendingRinseWait.release()->Send(0);
}

int32_t DeviceFractionCollection::execFractionCollectionRINSE_INCLOOPCOUNTER()
{
    ++rinseLoopCounter;
    TRACE_STREAM(rinseScope, 1, "execFractionCollectionRINSE_INCLOOPCOUNTER(): " << rinseLoopCounter);
    // With 3 repetitions the third call sends the sync. The counter goes back to 0 for the next
    // program.
    if (rinseLoopCounter >= rinseRepetitions)
    {
        TRACE_STREAM(rinseScope, 1, "execFractionCollectionRINSE_INCLOOPCOUNTER(): send Sync #" << RINSE_LOOP_SYNC);
        rinseLoopCounter = 0;
        Cosy::sendSync(RINSE_LOOP_SYNC, 0);
    }
    return DONE;
}

int32_t DeviceFractionCollection::execFractionCollectionRINSE_END(TotabSignal& command)
{
    TRACE_STREAM(rinseScope, 1, "execFractionCollectionRINSE_END()");
    enterRinseLine(0);
    // In an analysis the needle goes on to the next fraction position, otherwise home.
    finishFractionCollectionRINSE(isInAnalysis() ? 2 : 1, command.takeSyncSignalIfAny());
    return DONE;
}

// Common end of a rinse, reached from the list's last step and from an abort. It ends the
// fraction, moves the needle as next says (0 stays, 1 home, otherwise the next fraction position),
// closes the record and then settles the program state. It owns reply from the first line on.
void DeviceFractionCollection::finishFractionCollectionRINSE(int32_t next, SyncSignal* reply)
{
    SignalHandle<SyncSignal> owned(reply);
    TRACE_STREAM(rinseScope, 1, "finishFractionCollectionRINSE( " << next << " ): " << mRinseProgramActive);
    // Nothing is running, so the caller is answered at once and nothing is moved.
    if (mRinseProgramActive == 0)
    {
        if (owned != nullptr)
            owned.release()->Send(0);
        return;
    }
    // The end request carries a copy of the trigger.
    const std::unique_ptr<FractionTrigger> finish(newOwnTrigger(RINSE_FINISH, getRunTime(), 0));
    bool sent = false;
    (void)executeEndOfFraction(finish.get(), 1, 0, sent);
    cluster.sendEndOfFractionToAll(false);
    if (next != 0)
    {
        FractionTrigger* move = newOwnTrigger(next == 1 ? FractionTrigger::TRIG_TYPE_MOVE_TO_HOME
                                                        : FractionTrigger::TRIG_TYPE_MOVE_TO_NEXT_FRACTION_POS_AFTER_RINSE,
                                              getRunTime(), 0);
        (void)move->storeCompletionSync(owned.release());
        processSingleTrigger(move, getRunTime());
    }
    // Must come before rinseAbortReason is reset, as the record stores it.
    endRinseRecord();
    rinseLoopCounter = 0;
    completePendingRinseWait();
    // The master learns of the end before the switch below clears state 7.
    if (mRinseProgramActive == 7)
        cluster.slaveSendEventToMaster(CLUSTER_EVENT_RINSE_STEP_DONE, 0);
    switch (mRinseProgramActive)
    {
    case 1:
    case 4:
    case 6:
    case 7:
        rinseEndTime = 0.0;
        mRinseProgramActive = 0;
        EventController::sendTrigger(TRIGGER_RINSE_END);
        break;
    // This module is member 1 of a rinse of the whole cluster, so the round goes on from there.
    // After an abort it is closed instead.
    case 2:
    case 5:
        if (rinseAbortReason == 0)
            nextStepRinseProgramInFCCluster(1);
        else
            finishRinseProgramInFCCluster();
        break;
    default: finishRinseProgramInFCCluster(); break;
    }
    EventController::sendEvent('V', EVENT_RINSE_DONE, 0);
    rinseAbortReason = 0;
    // The rinse's end may be what a closing run's raw data waits for.
    closeFractionDataFile(rawDataRunId, nullptr);
    if (owned != nullptr)
        owned.release()->Send(0);
}

// The reason is stored first, because the finish methods read it to tell an abort from a normal
// end. A master passes the abort to the active member; a slave acts only on a program that its
// master started.
int32_t DeviceFractionCollection::abortFractionCollectionRINSE(int32_t reason, int32_t next)
{
    if (mRinseProgramActive == 0)
        return DONE;
    rinseAbortReason = reason;
    TRACE_STREAM(rinseScope, 1,
                 "abortFractionCollectionRINSE( " << reason << ", " << next << " ): " << mRinseProgramActive);
    enterRinseLine(reason);
    if (cluster.isMaster())
        return abortRinseInFCCluster(next);
    if (isStandAlone() || mRinseProgramActive == 7)
        abortRinseOnThisModule(next);
    return DONE;
}

void DeviceFractionCollection::abortRinseOnThisModule(int32_t next)
{
    TRACE_STREAM(rinseScope, 1, "abortRinseOnThisModule()");
    if (isRinsingPossible())
    {
        // The sub list is stopped before the main one. The program is then finished by a direct
        // call instead of through the list's end step.
        Cosy::stopList(RINSE_SUB);
        Cosy::stopList(RINSE_MAIN);
        finishFractionCollectionRINSE(next, nullptr);
    }
    else if (purgeRunning != 0)
        // Whoever started the purge, a running one is aborted.
        (void)hwInterface.enqueueRequest(new FractionCollectionPurgeSig(PURGE_ABORT, QUEUED), getRunTime());
}

// Only the active member can be rinsing. If that is not the master itself, the abort goes out as
// an event and next is not passed on.
int32_t DeviceFractionCollection::abortRinseInFCCluster(int32_t next)
{
    const int32_t active = cluster.getActiveClusterMemberCode();
    TRACE_STREAM(rinseScope, 1, "abortRinseInFCCluster(): FC #" << active);
    if (cluster.isActive())
        abortRinseOnThisModule(next);
    else
        cluster.masterSendEventToSlave(active, CLUSTER_EVENT_ABORT_RINSE, 0);
    return DONE;
}

// Whole seconds, cut off and not rounded: 7.9 gives 7. A program that runs longer than estimated
// gives 0.
int32_t DeviceFractionCollection::remainingRinseTime() const
{
    if (mRinseProgramActive == 0)
        return 0;
    const double left = rinseEndTime - now();
    return left > 0.0 ? static_cast<int32_t>(left) : 0;
}

// The active member is saved first, since the round changes it and finishRinseProgramInFCCluster
// restores it. For all members the master begins with itself as number 1, and
// nextStepRinseProgramInFCCluster goes on from there.
void DeviceFractionCollection::startRinseProgramInFCCluster(int32_t member)
{
    rinseRequestedMember = member;
    rinseSavedActiveMember = cluster.getActiveClusterMemberCode();
    TRACE_STREAM(rinseScope, 1,
                 "startRinseProgramInFCCluster(): rinseAllFCs " << member << ", curr active FC " << rinseSavedActiveMember);
    EventController::sendTrigger(isRinsingPossible() ? TRIGGER_RINSE_START : TRIGGER_PURGE_START);
    if (member != 0)
    {
        startRinseProgramInFCClusterOnSpecifiedMember(member);
        return;
    }
    cluster.setActiveClusterMember(1);
    startOnThisModule("startRinseProgramInFCCluster");
}

void DeviceFractionCollection::startRinseProgramInFCClusterOnSpecifiedMember(int32_t member)
{
    TRACE_STREAM(rinseScope, 1, "startRinseProgramInFCClusterOnSpecifiedMember():  " << member);
    // The activity moves before the event is sent, because a member that is not active refuses the
    // start.
    cluster.setActiveClusterMember(member);
    cluster.masterSendEventToSlave(member, CLUSTER_EVENT_START_RINSE, 0);
}

// Called when a member has finished, whether it rinsed or refused. Gaps in the numbering are
// skipped: with members 1, 2 and 4, coming back from 2 leads to 4, and coming back from 4 runs
// past LAST_MEMBER and finishes. A request for a single member finishes after its one step.
void DeviceFractionCollection::nextStepRinseProgramInFCCluster(int32_t member)
{
    TRACE_STREAM(rinseScope, 1, "nextStepRinseProgramInFCCluster(): back from #" << member);
    int32_t next = member + 1;
    while (next <= LAST_MEMBER && !cluster.isClusterMember(next))
        ++next;
    if (rinseRequestedMember != 0 || next > LAST_MEMBER || rinseAbortReason != 0)
        finishRinseProgramInFCCluster();
    else
        startRinseProgramInFCClusterOnSpecifiedMember(next);
}

void DeviceFractionCollection::finishRinseProgramInFCCluster()
{
    TRACE_STREAM(rinseScope, 1, "finishRinseProgramInFCCluster(): switch activity back to " << rinseSavedActiveMember);
    cluster.setActiveClusterMember(rinseSavedActiveMember);
    rinseSavedActiveMember = 0;
    rinseRequestedMember = 0;
    mRinseProgramActive = 0;
    rinseEndTime = 0.0;
    // Chosen by the same test as at the start, so the end reported belongs to the start reported.
    EventController::sendTrigger(isRinsingPossible() ? TRIGGER_RINSE_END : TRIGGER_PURGE_END);
}

// Runs on a cluster member at its master's request. A module with a purge refuses during an
// analysis even in the rinse trigger mode.
void DeviceFractionCollection::startRinseProgramCalledFromFCMaster()
{
    const bool possible = isRinsingPossible() || isPurgePossible();
    const bool refused = !possible || (isPurgePossible() && isInAnalysis()) || mRinseProgramActive != 0 ||
                         !cluster.isActive() || (isInAnalysis() && currentTriggerMode() != TRIGGER_MODE_RINSE);
    if (refused)
    {
        TRACE_STREAM(rinseScope, 1,
                     "startRinseProgramCalledFromFCMaster(): REFUSED --> mRinsingPossibleOnThisModule "
                         << isRinsingPossible() << " && mPurgePossibleOnThisModule " << isPurgePossible()
                         << ", mRinseProgramActive " << mRinseProgramActive << ", mBeingInAnalysis " << isInAnalysis()
                         << ", amIActive " << cluster.isActive() << " + TriggerMode " << currentTriggerMode());
        enterRinseLine(-5);
        // A refusal is reported as a finished step too; otherwise the master would wait for this
        // member and the round would stop.
        cluster.slaveSendEventToMaster(CLUSTER_EVENT_RINSE_STEP_DONE, 0);
        return;
    }
    mRinseProgramActive = 7;
    startOnThisModule("startRinseProgramCalledFromFCMaster");
}

// Procedure 0 aborts and sends the needle home, 1 starts this member for its master, and other
// values report that the given member is done.
void DeviceFractionCollection::handleRinseProcedure(int32_t procedure, int32_t member)
{
    switch (procedure)
    {
    case 0: (void)abortFractionCollectionRINSE(17, 1); break;
    case 1: startRinseProgramCalledFromFCMaster(); break;
    default: nextStepRinseProgramInFCCluster(member); break;
    }
}

// The trigger mode starts only real rinses, not purges, and not on a cluster slave. There is no
// reply, so a refusal shows only in the diagnostic line: -3 for not possible here, -2 for a
// program already running.
void DeviceFractionCollection::startRinseProgramViaTriggerMode()
{
    TRACE_STREAM(rinseScope, 1, "startRinseProgramViaTriggerMode()");
    if (!isRinsingPossible() || (!isStandAlone() && !cluster.isMaster()))
        enterRinseLine(-3);
    else if (mRinseProgramActive != 0)
        enterRinseLine(-2);
    else if (isStandAlone())
    {
        mRinseProgramActive = 4;
        startRinseProgram("startRinseProgramViaTriggerMode");
    }
    else
    {
        mRinseProgramActive = 5;
        startRinseProgramInFCCluster(0);
    }
}

// Takes ownership of the signal. Replies to queued requests also go to the hardware interface;
// signals that were not queued are only evaluated here. An accepted start leaves the purge running
// until PURGE_DONE arrives.
void DeviceFractionCollection::handleFractionCollectionPurgeSig(FractionCollectionPurgeSig* signal)
{
    SignalHandle<FractionCollectionPurgeSig> owned(signal);
    TRACE_STREAM(rinseScope, 1, "handleFractionCollectionPurgeSig(): " << signal->command);
    // A start that the hardware refused ends the purge as its end does.
    const bool refusedStart = signal->queued != 0 && signal->command == PURGE_START && signal->getReply() != 0;
    if (signal->queued != 0)
        hwInterface.handleReply(signal, getRunTime());
    if (signal->command == PURGE_DONE || refusedStart)
        finishFractionCollectionPURGE();
}

void DeviceFractionCollection::finishFractionCollectionPURGE()
{
    // Cleared even when no program is active, since the purge has ended in that case as well.
    purgeRunning = 0;
    if (mRinseProgramActive == 0)
        return;
    TRACE_STREAM(rinseScope, 1, "finishFractionCollectionPURGE(): " << mRinseProgramActive);
    enterRinseLine(mRinseProgramActive + 10);
    if (mRinseProgramActive == 7)
        cluster.slaveSendEventToMaster(CLUSTER_EVENT_RINSE_STEP_DONE, 0);
    if (mRinseProgramActive == 1 || mRinseProgramActive == 7)
        EventController::sendTrigger(TRIGGER_PURGE_END);
    else if (mRinseProgramActive == 2 && rinseAbortReason == 0)
        nextStepRinseProgramInFCCluster(1);
    else
        finishRinseProgramInFCCluster();
    mRinseProgramActive = 0;
    rinseAbortReason = 0;
}
