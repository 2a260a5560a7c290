/*
 * Runs the bed configuration as a series of jobs: signals and commands become action objects,
 * doAction picks the handler by the action's type, and finishAction logs the result and answers
 * whoever asked. Handlers work on the grids and payloads and queue what the fraction collector and
 * the calibration have to learn; emission jobs, alone or as sub-actions, send those queues. The
 * start has an order: phase 2 creates the transaction log, phase 3 loads the built-in racks and
 * queues their positions, phase 6 sends what was queued. Bed and calibration changes are tracked
 * by stamps, and an event goes out only when a stamp is newer than the last one reported.
 */
#include "DeviceBedConfigMgr.h"

#include "BedConfigMgrAct_Cmd.h"
#include "BedConfigMgrAct_ConfigPhysDrawer.h"
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"
#include "BedConfigMgrAct_LockPhysDrawer.h"
#include "BedConfigMgrAct_ProcessCalibJobReply.h"
#include "BedConfigMgrAct_QueryVesselState.h"
#include "BedConfigMgrAct_QueryVesselStateWithLock.h"
#include "BedConfigMgrAct_UnlockVesselStateWithLock.h"
#include "BedConfigMgrAct_UpdateVesselState.h"
#include "BedConfigMgrAct_CalibJobsEmission.h"
#include "BedConfigMgrAct_ConfigFCEmission.h"
#include "BedConfigResult.h"
#include "BedControlNotificationSig.h"
#include "CalibJob.h"
#include "ContainerTagDataBlock.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FcPositionQueue.h"
#include "HwPayloadContainer.h"
#include "ODF_DBVolumeDescriptor.h"
#include "ODF_Signal_DBVolumeRegistration.h"
#include "ObjectDefinitionFactory.h"
#include "Trace.h"
#include "VirtualPosRack.h"
#include "WashPortRack.h"

#include <sstream>

namespace
{
TraceScope bedConfigMgrScope("DeviceBedConfigMgr");


constexpr uint32_t ROBOT_GROUPS = 6;
constexpr int32_t EVENT_BED_CHANGED = 29702;
constexpr int32_t EVENT_CALIB_CHANGED = 29703;
constexpr int32_t TRANSACTION_LINES = 100;

// Null when the action is of another type; doAction relies on this to try one type after the
// other.
template <class Action>
Action* As(OpSeqAction* action)
{
    return signalCast<Action>(action);
}
}  // namespace

// Created at the first call and shared by all callers, who must not delete it.
DeviceBedConfigMgr* DeviceBedConfigMgr::getInstance()
{
    static DeviceBedConfigMgr device;
    return &device;
}

DeviceBedConfigMgr::DeviceBedConfigMgr()
    // A job waits for the object device on its channel: the requests that arrive meanwhile wait for their turn.
    : BedDevice("DeviceBedConfigMgr", bedConfigMgrScope, false, 1, true, true), table(HwLocationTable::instance()),
      washPort(std::make_unique<WashPortRack>()), virtualPositions(std::make_unique<VirtualPosRack>()),
      fcQueue(std::make_unique<FcPositionQueue>())
{
    // The order of filling is the index rule of findGrid: drawer by drawer, containers 1 to 3
    // within each. A change of order or bounds here needs the same change there.
    for (int32_t drawer = 1; drawer <= 3; ++drawer)
        for (int32_t container = 1; container <= 3; ++container)
            grids.emplace_back(drawer, container);
}

// The unique_ptr members need complete types when they are destroyed; the includes above supply
// them.
DeviceBedConfigMgr::~DeviceBedConfigMgr() = default;

// With -1 in all five fields the address lies outside the ranges findGrid accepts, so it can't
// match a real place on the bed.
ODF_LocationAddress DeviceBedConfigMgr::copyNoLocationTRURC() const
{
    ODF_LocationAddress address;
    address.Set(-1, -1, -1, -1, -1);
    return address;
}

void DeviceBedConfigMgr::onBedControlNotification(BedControlNotificationSig* signal)
{
    // The job takes over the signal's values, because the signal is freed at the end while the job
    // may still be waiting for its turn.
    auto* job = new BedConfigMgrAct_ConfigPhysDrawer(signal->drawer, signal->present ? 1 : 0);
    job->front = signal->front;
    job->back = signal->back;
    // Front and back must be set before this call, which hands the job over.
    executeActionToSelf(job);
    signal->free();
}

// On a bad drawer or container the grid is null and the code says why; on 0 the pointer leads into
// the grids vector, which is filled once in the constructor, so it stays valid.
int32_t DeviceBedConfigMgr::findGrid(int32_t drawer, int32_t container, UserAccessGrid*& grid)
{
    grid = nullptr;
    if (drawer < 1 || drawer > 3 || container < 1 || container > 3)
        return RE_INVALID_USRACCGRID_LOC;
    // Drawer 2, container 3 gives (2 - 1) * 3 + 3 - 1 = 5, the sixth entry.
    grid = &grids[static_cast<size_t>((drawer - 1) * 3 + container - 1)];
    return 0;
}

// A result of 0 only says that the position number is in range. The payload can still be null when
// nothing is there, so callers test the pointer as well.
int32_t DeviceBedConfigMgr::findPayload(int32_t HWPI, HwPayloadContainer*& payload) const
{
    payload = nullptr;
    if (HWPI < 1 || HWPI > 6)
        return RE_INVALID_HWPOSIDX;
    payload = payloads[static_cast<size_t>(HWPI - 1)].get();
    return 0;
}

void DeviceBedConfigMgr::initPhase2(InitSignal* signal)
{
    BedDevice::initPhase2(signal);
    // From here on logJob also writes to this buffer; before, it only traces.
    transactions = std::make_unique<DiagBuffer>("BEDCONFIG_TRANSACT", "%s", TRANSACTION_LINES);
    // The volumes that hold the rack objects of the payloads on the bed, one per drawer position. A block
    // without an object device has none: its payload jobs fail at the object look-up.
    if (!ObjectDefinitionFactory::IsServed())
        return;
    for (int32_t HWPI = 1; HWPI <= 6; ++HWPI)
        ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_DBVolumeRegistration(
            ODF_DBVolumeDescriptor{ContainerTagDataBlock::tagNameOf(HWPI), 0, false, false, false}));
}

void DeviceBedConfigMgr::initPhase3(InitSignal* signal)
{
    BedDevice::initPhase3(signal);
    // Both racks share one stamp, so all calibration updates queued during this phase belong to
    // the same change.
    const ChangeId stamp = ChangeId::fresh();
    for (BuiltInRack* rack : std::initializer_list<BuiltInRack*>{washPort.get(), virtualPositions.get()})
    {
        const int32_t result = rack->load();
        TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr: built-in rack '" << rack->name() << "' loaded: "
                                                                            << BedConfigMgrAction::resultText(result));
        // A rack that has published nothing is skipped, whatever its load result, and the other
        // one is still handled.
        const HwPayloadContainer* payload = rack->published();
        if (payload == nullptr)
            continue;
        // The wash port's locations are offered once their calibration is known, the virtual positions
        // at once.
        if (rack->tray() != 0)
            queuedUpdateFCPositionStore_PayLoad(rack->tray(), payload);
        queuedUpdateCalibJob_CreatePayLoad(*payload, rack->tray() == 0 ? 1 : 0, stamp);
        // Only the rack on tray 0 has its calibration queried here; the positions of the other
        // were already queued for the collector above.
        if (rack->tray() == 0)
            for (const auto& [index, location] : payload->locations)
                queuedUpdateCalibJob_QueryCalibrationForLocation(0, index, *location, *payload, stamp);
    }
    queueInvalidLocation();
    // Must follow the loop, since the functional positions come from the racks loaded there.
    publishFunctionalLocations();
    loadPlateAssignments();
}

void DeviceBedConfigMgr::initPhase6(InitSignal* signal)
{
    BedDevice::initPhase6(signal);
    // Sends what phase 3 queued, collector first and calibration second, the same order as in
    // emitQueuedUpdates.
    executeActionToSelf(new BedConfigMgrAct_ConfigFCEmission());
    executeActionToSelf(new BedConfigMgrAct_CalibJobsEmission());
}

void DeviceBedConfigMgr::deinitPhase5(DeInitSignal* signal)
{
    // logJob tests the pointer, so a job that closes after this is still traced but no longer
    // entered.
    transactions.reset();
    BedDevice::deinitPhase5(signal);
}

// Takes the positions from the racks as they are now. It has to run again after a rack is set
// anew, as setBuiltInRack does, or the locations would still be those of the former rack.
void DeviceBedConfigMgr::publishFunctionalLocations()
{
    locations.waste = washPort->functional(0);
    locations.needleWash = washPort->functional(1);
    locations.draw = washPort->functional(2);
    locations.home = virtualPositions->functional(0);
    locations.needleMaintenance = virtualPositions->functional(1);
    locations.valveMaintenance = virtualPositions->functional(2);
    locations.robotPark = virtualPositions->functional(3);
}

void DeviceBedConfigMgr::abortStart() {}

void DeviceBedConfigMgr::abortDone() {}

// Carries out one step of the channel's current job. Simple jobs finish in a single call; handlers
// that also get the channel keep their step in its state and may need several calls.
void DeviceBedConfigMgr::doAction(uint32_t channel, bool)
{
    OpSeqAction* current = getCurrentAction(channel);
    auto* action = As<BedConfigMgrAction>(current);
    if (action == nullptr)
        PANIC("DeviceBedConfigMgr::doAction: unknown action");
    // State 0 is the first entry, so a job of several steps is announced once.
    if (getState(channel) == 0)
        TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::doAction: " << BedConfigMgrAction::jobName(action->getJob())
                                                                       << ", JobID=" << action->getActionId() << ":");
    // The two emission jobs return no code and therefore finish with this 0.
    int32_t result = 0;
    if (auto* query = As<BedConfigMgrAct_QueryVesselState>(current))
        result = jobQueryVesselState(query->address, query->answer);
    else if (auto* withLock = As<BedConfigMgrAct_QueryVesselStateWithLock>(current))
        result = jobQueryVesselStateWithLock(*withLock);
    else if (auto* update = As<BedConfigMgrAct_UpdateVesselState>(current))
        result = jobUpdateVesselState(*update);
    else if (auto* unlock = As<BedConfigMgrAct_UnlockVesselStateWithLock>(current))
        result = jobUnlockVesselStateWithLock(*unlock);
    else if (auto* lock = As<BedConfigMgrAct_LockPhysDrawer>(current))
        result = jobLockPhysDrawer(*lock);
    else if (auto* drawer = As<BedConfigMgrAct_ConfigPhysDrawer>(current))
    {
        // False means that the job is not over yet: leaving without finishAction keeps it current
        // on the channel, and its command stays unanswered until a later step.
        if (!jobConfigPhysDrawer(*drawer, channel, result))
            return;
    }
    else if (auto* payload = As<BedConfigMgrAct_ConfigPhysPayLoad>(current))
    {
        if (!jobConfigPhysPayLoad(*payload, channel, result))
            return;
    }
    else if (As<BedConfigMgrAct_ConfigFCEmission>(current) != nullptr)
        emitFCConfiguration(*action);
    else if (As<BedConfigMgrAct_CalibJobsEmission>(current) != nullptr)
        emitCalibJobs(*action);
    else if (auto* reply = As<BedConfigMgrAct_ProcessCalibJobReply>(current))
    {
        if (!jobProcessCalibJobReply(*reply, channel, result))
            return;
    }
    else if (auto* command = As<BedConfigMgrAct_Cmd>(current))
    {
        if (!jobCommand(*command, channel, result))
            return;
    }
    else
        PANIC("DeviceBedConfigMgr::doAction: unknown action");
    // Reached by each job that is done, failed ones included, so that all of them are logged and
    // answered.
    finishAction(result, channel);
}

void DeviceBedConfigMgr::emitAsSubAction(Emission emission, int32_t step, uint32_t channel)
{
    // The step is stored before the sub-action starts, so the channel already shows where the
    // parent job stands while it runs.
    setState(step, channel);
    if (emission == Emission::COLLECTOR)
        executeSubAction(new BedConfigMgrAct_ConfigFCEmission(), channel);
    else
        executeSubAction(new BedConfigMgrAct_CalibJobsEmission(), channel);
}

// Two steps that a longer job can insert from number first on. With first = 1, step 1 starts the
// collector's emission and step 2 the calibration's, both returning false; step 3 returns true and
// the caller goes on with its own end.
bool DeviceBedConfigMgr::emitQueuedUpdates(int32_t step, int32_t first, uint32_t channel)
{
    if (step != first && step != first + 1)
        return true;
    emitAsSubAction(step == first ? Emission::COLLECTOR : Emission::CALIBRATION, step, channel);
    return false;
}

// Closes the job before the base class finishes it, and passes on the code that closeJob returns.
void DeviceBedConfigMgr::finishAction(int32_t resultCode, uint32_t channel)
{
    if (auto* action = As<BedConfigMgrAction>(getCurrentAction(channel)))
        resultCode = closeJob(*action, resultCode);
    BedDevice::finishAction(resultCode, channel);
}

// A refused job is closed like a finished one, so that a command or list it holds still gets its
// answer.
void DeviceBedConfigMgr::refuseRequest(OpSeqAction* action, int32_t resultCode)
{
    if (auto* job = As<BedConfigMgrAction>(action))
        resultCode = closeJob(*job, resultCode);
    BedDevice::refuseRequest(action, resultCode);
}

int32_t DeviceBedConfigMgr::closeJob(BedConfigMgrAction& action, int32_t resultCode)
{
    // The code goes through the action, and the one it keeps is used for trace, log, answer and
    // base class alike.
    action.keepResult(resultCode);
    const int32_t result = action.keptResult();
    TRACE_STREAM(traceScope(), 1, "DeviceBedConfigMgr::finishAction: " << BedConfigMgrAction::jobName(action.getJob())
                                                                       << ", JobID=" << action.getActionId()
                                                                       << ", Reply=" << result << " = "
                                                                       << BedConfigMgrAction::resultText(result));
    // The job's entry is written before its command or list is answered: a controller that reads the log
    // once it has the answer finds the whole entry there.
    action.appendReplyDetails();
    logJob(action, result);
    answerCommand(action, result);
    return result;
}

// Builds a head line and one line per detail. Job 17 with result 0 gives "17,name,RA 0,text" and
// details as "17,+,entry"; any other result turns RA into RE.
void DeviceBedConfigMgr::logJob(BedConfigMgrAction& action, int32_t result)
{
    const std::string id = std::to_string(action.getActionId());
    std::vector<std::string> lines{id + "," + BedConfigMgrAction::jobName(action.getJob()) + ",R" +
                                   (result != 0 ? "E" : "A") + " " + std::to_string(result) + "," +
                                   BedConfigMgrAction::resultText(result)};
    for (const std::string& entry : action.getDetailLines())
        lines.push_back(id + ",+," + entry);
    for (const std::string& line : lines)
        TRACE_STREAM(traceScope(), 1, line);
    if (transactions == nullptr)
        return;
    // Entered in reverse, so the head line is the newest entry and the details follow it when the
    // buffer is read from the newest back.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        transactions->enterString(*line);
}

// Brings the device's stamps up to those of a grid; sendChangeEvents then compares them with the
// reported ones.
void DeviceBedConfigMgr::takeStamps(const UserAccessGrid& grid)
{
    bedStamp.takeIfNewer(grid.stamp);
    calibStamp.takeIfNewer(grid.calibStamp);
}

void DeviceBedConfigMgr::sendChangeEvents()
{
    // Nothing is lost while events are suppressed: the reported stamps stay behind, so the next
    // call after the release still sees the difference.
    if (suppressEvents)
        return;
    // Several changes between two calls end in one event that carries the latest stamp.
    if (reportedBedStamp.isOlderThan(bedStamp))
    {
        reportedBedStamp = bedStamp;
        EventController::sendEventToGroup(ROBOT_GROUPS, 'V', EVENT_BED_CHANGED, bedStamp.getCurrent(), 0, 0);
    }
    if (reportedCalibStamp.isOlderThan(calibStamp))
    {
        reportedCalibStamp = calibStamp;
        EventController::sendEventToGroup(ROBOT_GROUPS, 'V', EVENT_CALIB_CHANGED, calibStamp.getCurrent(), 0, 0);
    }
}
