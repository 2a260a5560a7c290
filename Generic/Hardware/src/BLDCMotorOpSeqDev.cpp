/*
 * Runs the jobs queued for a motor axis and supervises its drive. doAction checks the tag and the
 * job permission, then passes the job to a method of its own or to runImmediateJob, which handles
 * it in one call. Beside that, fill packs the hardware values into a signal, and
 * processChannelSignal unpacks them, feeds the drive's monitors, reacts to errors and ends moves.
 * finishJob sets the reply, logs and completes the action. The drive is shared through allocate
 * and release, and a move is ended here only while this device holds it.
 */
#include "BLDCMotorOpSeqDev.h"

#include "AcquisitionChannelSignal.h"
#include "Assertion.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorAsyncNotification.h"
#include "BLDCMotorOpSeqDevTrace.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "FPGADriver.h"
#include "Mutex.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "OpSeqNotification.h"
#include "SigConsumer.h"
#include "TagEventSig.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceSignalProbe.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <iomanip>
#include <map>

// These have external linkage, outside the unnamed namespace, because the calibration jobs in
// another source write to bldcCalibScope.
TraceScope bldcDeviceScope("BLDCMotorDevice");
TraceScope bldcCalibScope("BLDCMotorDeviceCalib");
TraceScope bldcLoggingScope("BLDCMotorDeviceLogging");
TraceScope bldcMonitorScope("BLDCMotorDeviceMonitor");

namespace
{
// The devices of the program by motor id. Filled by the constructors before the blocks start and read
// afterwards; the lock keeps devices made and dropped while others run (tests) apart.
struct DeviceMap
{
    Mutex mutex;
    std::map<int32_t, BLDCMotorOpSeqDev*> devices GUARDED_BY(mutex);
};

DeviceMap& deviceMap()
{
    // Created at first use, so devices built during static initialisation find it ready. It is
    // never deleted, so destructors that run at program exit can still lock the mutex.
    static DeviceMap* theMap = new DeviceMap;
    return *theMap;
}

using Flags = BLDCMotorDrive::DriveStatusFlags;
using TMState = BLDCMotorDrive::TransientMonitorState;

// Flags that stop the drive. superviseDriveStatus raises the event for a flag by a separate test,
// but the abort, the notification and the log entry depend on this mask, so a new error flag has
// to be added in both places.
constexpr uint32_t MONITOR_ERRORS =
    Flags::ERR_POSDEV | Flags::ERR_OVRTEMP | Flags::ERR_OVRCURR | Flags::ERRHW_ENC | Flags::ERRHW_POS;
// The ambient temperature is refreshed every this many ticks.
constexpr int32_t AMBIENT_REFRESH_TICKS = 1000;
constexpr double DEFAULT_AMBIENT_TEMPERATURE = 20.0;
constexpr int32_t GET_ACTPOS_READS = 10;
constexpr uint32_t GET_ACTPOS_DELAY_MS = 2;
}  // namespace

// Enters the device in the map and hands the probe the addresses of its trace values. A second
// device with the same motorId replaces the first in the map. The unnamed int32_t argument is
// ignored.
BLDCMotorOpSeqDev::BLDCMotorOpSeqDev(int32_t motorId, int32_t motorNumber, const char* name, uint32_t motorBase,
                                     uint32_t controllerBase, int32_t, double tickMs, const BLDCControllerWords& words)
    : OpSeqDeviceGeneric(false, 1, name, true, false), motorId(motorId),
      tag(FPGADriver::instance(), motorBase, static_cast<uint16_t>(motorNumber), 0),
      drive(name, motorBase, controllerBase, &tag, tickMs, words.controlOffset, words.crmPosition1Offset,
            words.crmPosition2Offset, words.byteFlag, words.crmStartOffset, words.crmEndOffset, words.encoderKind,
            words.encoderOffset, words.word12Offset, words.word16Offset),
      defaultParams(this)
{
    {
        DeviceMap& map = deviceMap();
        MutexLock lock(map.mutex);
        map.devices[motorId] = this;
    }
    TraceSignalProbe* probe = TraceSignalProbe::instance();
    for (const TracePoint& point : tracePoints())
        probe->addInt32TracePoint(name, point.suffix, point.address);
}

// The probe was given raw addresses of members, so they are withdrawn before the members go away.
// The map entry is erased only if it still points to this object: when a newer device has taken
// the same motorId, its entry must stay.
BLDCMotorOpSeqDev::~BLDCMotorOpSeqDev()
{
    TraceSignalProbe* probe = TraceSignalProbe::instance();
    for (const TracePoint& point : tracePoints())
        probe->removeTracePoints(point.address);
    DeviceMap& map = deviceMap();
    MutexLock lock(map.mutex);
    const auto found = map.devices.find(motorId);
    if (found != map.devices.end() && found->second == this)
        map.devices.erase(found);
}

// Returns null for an unknown id. The lock covers the lookup, not the later use of the pointer, so
// the caller has to be sure that the device still exists.
BLDCMotorOpSeqDev* BLDCMotorOpSeqDev::findDevice(int32_t motorId)
{
    DeviceMap& map = deviceMap();
    MutexLock lock(map.mutex);
    const auto found = map.devices.find(motorId);
    return found == map.devices.end() ? nullptr : found->second;
}

// The list is a copy in ascending order of motor id, so the caller walks it without holding the
// lock.
std::vector<BLDCMotorOpSeqDev*> BLDCMotorOpSeqDev::allDevices()
{
    DeviceMap& map = deviceMap();
    MutexLock lock(map.mutex);
    std::vector<BLDCMotorOpSeqDev*> devices;
    for (const auto& entry : map.devices)
        devices.push_back(entry.second);
    return devices;
}

// The constructor and the destructor both walk this list, and the destructor names a point by its
// address. The addresses must therefore stay the same for the life of the device; a local copy of
// the move state here would break that.
std::array<BLDCMotorOpSeqDev::TracePoint, 8> BLDCMotorOpSeqDev::tracePoints() const
{
    const BLDCMotorDrive::MoveState& move = drive.getMoveState();
    return {{{"ActPos", &actualPosition},
             {"StatusReg", &move.FPGAStatus},
             {"RemDistance", &move.RemainingDistance},
             {"Trip", &move.TripPerTick},
             {"BlockCounter", &move.BlockCounter},
             {"CtrlDecayCounter", &move.CtrlDecayCounter_Block},
             {"TransMon", reinterpret_cast<const int32_t*>(drive.transientMonitorStateProbe())},
             {"ContMon", reinterpret_cast<const int32_t*>(drive.driveStatusProbe())}}};
}

std::string BLDCMotorOpSeqDev::traceName() const { return std::string("BLDCDev (") + getName() + "): "; }

// Gives null for a channel that is out of range or idle. The range test comes first, so that
// isIdle is not asked about a channel that does not exist.
BLDCMotorAction* BLDCMotorOpSeqDev::getMotorAction(uint32_t channel)
{
    if (channel >= getChannelCount() || isIdle(channel))
        return nullptr;
    return signalCast<BLDCMotorAction>(getCurrentAction(channel));
}

void BLDCMotorOpSeqDev::registerTagWithHandler(int32_t eepromType, int32_t activationType)
{
    tag.registerEepromTag(static_cast<uint8_t>(eepromType));
    tagActivationType = activationType;
}

void BLDCMotorOpSeqDev::registerTag(int32_t enabled, int32_t tagHandlerPid) { tag.registerTag(enabled, tagHandlerPid); }

void BLDCMotorOpSeqDev::handleTagEventSig(TagEventSig* signal)
{
    // The process hands every tag event to all its devices; this one takes those of its own tag.
    if (signal->getTagName() == tag.getTagName())
        onTagEvent(signal);
}

void BLDCMotorOpSeqDev::onTagEvent(TagEventSig* signal)
{
    switch (tagActivationType)
    {
    case 0:
        tag.readTagIntoRegisters(signal);
        break;
    case 1:
        tag.writeDefaultsIntoRegisters(signal);
        break;
    default:
        PANIC("Unkown ActivationType");
        break;
    }
}

void BLDCMotorOpSeqDev::setAsyncNotificationReceiver(int32_t pid, int32_t receiverWord)
{
    asyncPid = pid;
    asyncReceiver = receiverWord;
}

void BLDCMotorOpSeqDev::setAmbientTemperatureSource(std::function<double()> source)
{
    ambientTemperatureSource = std::move(source);
}

double BLDCMotorOpSeqDev::getMotorTemperature() { return drive.getThermalState().ThermalSim_TempAbs; }

void BLDCMotorOpSeqDev::receiveSignal(SigBase* signal)
{
    if (!BLDCDeviceCallSig::receiveOnHost(signal))
        OpSeqDeviceGeneric::receiveSignal(signal);
}

// A job with several states comes through here once per state, so the tag and permission checks
// apply to later states too. Their order matters: an invalid tag fails a job, even
// ALLOW_OPSEQ_CMD, before the permission is looked at. The abort request is passed to the move,
// encoder and coil methods; the other jobs do not see it.
void BLDCMotorOpSeqDev::doAction(uint32_t channel, bool abortRequested)
{
    BLDCMotorAction* action = getMotorAction(channel);
    if (action == nullptr)
        return;
    if (!tag.isTagDataValid())
    {
        const BLDCMonitorErrorEvents::Pair& pair = monitorEvents.pairs[BLDCMonitorErrorEvents::TAG_INVALID];
        failJob(BLDCMotorAction::RE_TAG_FAILED, monitorEvents.group, pair.event, "Tag invalid", motorId);
        return;
    }
    // ALLOW_OPSEQ_CMD has to pass while jobs are denied, or it could not lift the denial. A
    // refused job ends with RA_DONE, not with an error.
    if (jobAcceptance == 0 && action->job != BLDCMotorAction::ALLOW_OPSEQ_CMD)
    {
        TRACE_STREAM(bldcDeviceScope, 1,
                     "BLDCMotorOpSeqDev::doAction: " << action->getJobName() << " (ID=" << motorId
                                                     << ") currently not allowed");
        finishJob(OpSeqAction::RA_DONE);
        return;
    }
    if (getState(channel) == 0)
        TRACE_STREAM(bldcDeviceScope, 1, traceName() << "action: UMID=" << action->umid << ": " << action->getJobName());
    using A = BLDCMotorAction;
    switch (action->job)
    {
    case A::MOVE_RELATIVE:
    case A::MOVE_ABSOLUTE:
        moveAxis(action, abortRequested);
        return;
    case A::INIT:
        initAxis(action);
        return;
    case A::SET_ACTPOS_TO_REF:
        setActPosToRef(action);
        return;
    case A::FIND_INDEX:
    case A::FIND_INDEX_FORCED:
        findIndex(action);
        return;
    case A::MEASURE_ENCODER_OFFSET:
        measureEncoderOffset(motorId, abortRequested);
        return;
    case A::MEASURE_COIL_POSITION:
        calibOneCoil(motorId, abortRequested);
        return;
    case A::CHECK_COILS:
        CheckCoils(motorId, abortRequested);
        return;
    default:
        break;
    }
    if (action->job < 0 || action->job > A::LAST_JOB)
    {
        // A job without a number of the table has nothing to run.
        finishJob(OpSeqAction::RE_ABORTED);
        return;
    }
    runImmediateJob(action);
}

// Cases that break share the finishJob with RA_DONE at the end; those that return have finished
// the job with their own result and must not reach it a second time. The configuration SET cases
// fall through to their GET case, so that the reply holds what the drive reports after the change.
void BLDCMotorOpSeqDev::runImmediateJob(BLDCMotorAction* action)
{
    using A = BLDCMotorAction;
    switch (action->job)
    {
    case A::GET_ACTPOS:
        getActPos(action);
        return;
    case A::CONT_MON_STATE_GET:
        if (indexFound == 0)
        {
            finishJob(A::RE_NO_INDEX_OR_MOTOR_FOUND);
            return;
        }
        action->encoderValue = actualPosition;
        action->thermalState = drive.getThermalState();
        action->thermalStateText = drive.thermalStateText();
        action->driveStatusWord = driveStatusWord;
        break;
    case A::SET_MODE:
    case A::SHUTDOWN:
        setModeJob(action, action->job == A::SHUTDOWN);
        return;
    case A::TRANS_MON_CFG_DEF_SET:
    {
        TransientMonitorConfig config = action->requestedConfig;
        // A size of zero or less is replaced by the device's own default before the drive gets the
        // configuration: -1 in DropZoneSize_cnts becomes defaultParams.DropZoneSize. The other
        // fields pass unchanged.
        if (config.DropZoneSize_cnts <= 0)
            config.DropZoneSize_cnts = defaultParams.DropZoneSize;
        if (config.SettlingZoneSize_Cnts <= 0)
            config.SettlingZoneSize_Cnts = defaultParams.SettlZoneSize;
        drive.setDefaultTransientMonitorConfig(config);
    }
        [[fallthrough]];
    case A::TRANS_MON_CFG_DEF_GET:
        action->actualConfig = drive.getDefaultTransientMonitorConfig();
        traceConfig(std::string(action->actualConfig.name()) + " (default): " + action->actualConfig.text());
        break;
    case A::CONT_MON_CFG_SET:
        drive.setContinuousMonitorConfig(action->contMonConfig);
        [[fallthrough]];
    case A::CONT_MON_CFG_GET:
        action->contMonConfig = drive.getContinuousMonitorConfig();
        traceConfig(std::string(action->contMonConfig.name()) + ": " + action->contMonConfig.text());
        break;
    case A::THERM_SIM_CFG_SET:
        drive.setThermalSimulationConfig(action->thermSimConfig);
        [[fallthrough]];
    case A::THERM_SIM_CFG_GET:
        action->thermSimConfig = drive.getThermalSimulationConfig();
        traceConfig(std::string(action->thermSimConfig.name()) + ": " + action->thermSimConfig.text());
        break;
    case A::SET_CONTROL_PARAMETERS:
        tag.storeControllerParams();
        break;
    case A::SET_TYPE:
    {
        tag.SetMotorType(action->position);
        TRACE_FORCE_STREAM(traceName() << "set motor type to '" << action->position << "'");
    }
        [[fallthrough]];
    case A::READ_TYPE:
    {
        std::string motorName;
        uint16_t alignment = 0;
        const int32_t nameResult = tag.GetMotorName(motorName);
        const int32_t alignmentResult = tag.GetEncoderAlignment(alignment);
        TRACE_FORCE_STREAM(traceName() << "type '" << motorName << "' with tag '" << tag.getTagName()
                                       << "' EA:" << alignment << " (" << nameResult << "/" << alignmentResult << ")");
        break;
    }
    case A::READ_ENCODER_ERROR:
    {
        const uint32_t counters = drive.readEncoderErrorCounters();
        // The word packs four 4-bit counters, lowest first. 0x4321 gives 1 pattern error, 2
        // missing, 3 invalid and 4 mismatched indexes; a counter can show 15 at most.
        action->patternErrors = static_cast<uint16_t>(counters & 0xF);
        action->missingIndex = static_cast<uint16_t>((counters >> 4) & 0xF);
        action->invalidIndex = static_cast<uint16_t>((counters >> 8) & 0xF);
        action->mismatchIndex = static_cast<uint16_t>((counters >> 12) & 0xF);
        action->longestCorrection = drive.readLongestEncoderCorrection();
        TRACE_FORCE_STREAM(traceName() << "pattern error '" << action->patternErrors << "', missing index '"
                                       << action->missingIndex << "', invalid index '" << action->invalidIndex
                                       << "', mismatch index '" << action->mismatchIndex << "', longest correction '"
                                       << action->longestCorrection << "'");
        break;
    }
    case A::DRIVEOBJECTNAME_SET:
    {
        const int32_t result = setDriveObjectName(action->driveObjectName);
        TRACE_STREAM(bldcDeviceScope, 1,
                     traceName() << "DriveObjectName='" << action->driveObjectName << "', result=" << result);
        finishJob(result);
        return;
    }
    case A::DRIVEOBJECTNAME_GET:
        action->driveObjectName = getDriveObjectName();
        TRACE_STREAM(bldcDeviceScope, 1, traceName() << "DriveObjectName='" << action->driveObjectName << "'");
        break;
    case A::ALLOW_OPSEQ_CMD:
        jobAcceptance = 1;
        monitorEnable = 1;
        break;
    case A::DENY_OPSEQ_CMD:
        // The sender chooses whether supervision goes on while jobs are denied:
        // processChannelSignal runs the monitors for the value 1 and skips them for another value.
        jobAcceptance = 0;
        monitorEnable = action->position;
        break;
    default:
        break;
    }
    finishJob(OpSeqAction::RA_DONE);
}

void BLDCMotorOpSeqDev::getActPos(BLDCMotorAction* action)
{
    int32_t minimum = INT32_MAX;
    int32_t maximum = INT32_MIN;
    // 64 bits wide, because the sum of ten positions can leave the 32-bit range: two readings of
    // 1500000000 already do.
    int64_t sum = 0;
    for (int32_t i = 0; i < GET_ACTPOS_READS; ++i)
    {
        const int32_t position = drive.getDrivePosition();
        minimum = std::min(minimum, position);
        maximum = std::max(maximum, position);
        sum += position;
        OSUtil::Delay(GET_ACTPOS_DELAY_MS);
    }
    const auto average = static_cast<int32_t>(sum / GET_ACTPOS_READS);
    TRACE_STREAM(bldcDeviceScope, 1,
                 traceName() << "... pos_act_avg( " << average << ") @ " << GET_ACTPOS_READS
                             << " meas., pos_act_min( " << minimum << " ), pos_act_max( " << maximum << " )");
    action->encoderValue = average;
    finishJob(OpSeqAction::RA_DONE);
}

// Holds the drive just for the one command. A refused allocate returns before release, since
// nothing was taken. The mode is the low byte of the position field, so 257 selects mode 1.
void BLDCMotorOpSeqDev::setModeJob(BLDCMotorAction* action, bool shutdown)
{
    if (drive.allocate(this) == 0)
    {
        finishJob(BLDCMotorAction::RE_CONCURRENCY);
        return;
    }
    if (shutdown)
        drive.abortMove();
    else
        drive.setMode(static_cast<uint8_t>(action->position & 0xFF), action->speed, action->current, action->set3);
    finishJob(OpSeqAction::RA_DONE);
    drive.release(this);
}

void BLDCMotorOpSeqDev::traceConfig(const std::string& text)
{
    TRACE_STREAM(bldcDeviceScope, 1, traceName() << text);
}

// Common end of the jobs. The reply is set before getResultText is read for the log record, and
// finishAction comes last because trace and record are still taken from the action. A result other
// than RA_DONE marks the record as a failure. Without a current action the call does nothing.
void BLDCMotorOpSeqDev::finishJob(int32_t result, int32_t)
{
    BLDCMotorAction* action = getMotorAction(0);
    if (action == nullptr)
        return;
    action->setReply(result);
    TRACE_STREAM(bldcDeviceScope, 1,
                 traceName() << "Finished: UMID=" << action->umid << ": " << action->getJobName() << ", Reply=" << result);
    if (result != OpSeqAction::RA_DONE)
        action->endRecord.kind = BLDCLogRecord::KIND_FAIL;
    action->endRecord.text4 = action->getResultText();
    logRecord(action->endRecord);
    finishAction(result, 0);
}

// Stops the drive first, so that it is not left driven while the error is reported. The error is
// sent even when the channel is idle; then there is no action to take the text, and finishJob does
// nothing.
void BLDCMotorOpSeqDev::failJob(int32_t result, int32_t eventGroup, int32_t eventNumber, const std::string& text,
                                int32_t eventParameter)
{
    drive.abortMove();
    OpSeqNotification::sendError(eventGroup, eventNumber, eventParameter);
    if (BLDCMotorAction* action = getMotorAction(0))
        action->replyText = text;
    finishJob(result);
}

// A trigger number of 0 means that the cause has no trigger; the error event is sent in either
// case.
void BLDCMotorOpSeqDev::raiseMonitorError(BLDCMonitorErrorEvents::Cause cause)
{
    const BLDCMonitorErrorEvents::Pair& pair = monitorEvents.pairs[cause];
    OpSeqNotification::sendError(monitorEvents.group, pair.event, motorId);
    if (pair.trigger != 0)
        OpSeqNotification::sendTrigger(monitorEvents.group, pair.trigger);
}

// The five values must be pushed in the order in which processChannelSignal takes them with next:
// position, status, flags, ia, ib. A value added on one side alone would shift the others.
void BLDCMotorOpSeqDev::fill(AcquisitionChannelSignal* signal)
{
    int32_t position = 0;
    int32_t status = 0;
    BLDCMotorDrive::HardwareStatus hardware;
    int32_t ia = 0;
    int32_t ib = 0;
    drive.readHardwareStatus(position, status, hardware, ia, ib);
    signal->push(position);
    signal->push(status);
    signal->push(static_cast<int32_t>(hardware.flags));
    signal->push(ia);
    signal->push(ib);
    // The destination process hands the signal to a device, which gives it back to the controller.
    signal->setConsumer(this);
}

void BLDCMotorOpSeqDev::consume(AcquisitionChannelSignal* signal) { processChannelSignal(signal); }

// Works through one tick. Position and status are stored even with supervision off, so their
// readers stay current; the drive's monitors run when monitorEnable is 1.
void BLDCMotorOpSeqDev::processChannelSignal(AcquisitionChannelSignal* signal)
{
    previousActualPosition = actualPosition;
    actualPosition = signal->next();
    statusRegister = signal->next();
    BLDCMotorDrive::HardwareStatus hardware;
    hardware.flags = static_cast<uint32_t>(signal->next());
    const int32_t ia = signal->next();
    const int32_t ib = signal->next();
    if (monitorEnable != 1)
        return;
    // The counter stands behind the monitorEnable test, so it counts supervised ticks: the source
    // is asked when the counter reaches 1000, not at the first tick.
    if (++ambientTickCounter >= AMBIENT_REFRESH_TICKS)
    {
        ambientTemperature = ambientTemperatureSource ? ambientTemperatureSource() : DEFAULT_AMBIENT_TEMPERATURE;
        ambientTickCounter = 0;
    }
    drive.update(actualPosition, statusRegister, hardware, ia, ib, ambientTemperature);
    motorCurrent = drive.getThermalState().current_mA;
    superviseDriveStatus();

    transientMonitorWord = drive.getTransientMonitorState();
    if (transientMonitorWord != previousTransientMonitorWord)
    {
        TRACE_STREAM(bldcMonitorScope, 1,
                     traceName() << "ElapsedTicks=" << std::setw(5) << drive.getMoveState().ElapsedTicks << ": "
                                 << BLDCMotorDrive::transientMonitorStateText(transientMonitorWord));
        previousTransientMonitorWord = transientMonitorWord;
    }
    // A move has ended when both bits are set; one alone is not enough. The allocation test keeps
    // an action that does not hold the drive from being ended as a move.
    const uint32_t ended = TMState::MOVE | TMState::TERMINATED;
    if (!isIdle(0) && (transientMonitorWord & ended) == ended && drive.allocationCount(this) > 0)
    {
        // onMoveEnd gets the action before moveDone handles the end. The drive's state is cleared
        // after its word has been passed on, and the drive is released last, so that another user
        // cannot take it in between.
        onMoveEnd(getMotorAction(0));
        moveDone(transientMonitorWord);
        drive.clearTransientMonitorState();
        drive.release(this);
    }
}

// Reacts to changes of the status word, so an error that persists in an unchanged word is reported
// once. When another bit changes while an error bit is still set, that error is raised again.
void BLDCMotorOpSeqDev::superviseDriveStatus()
{
    driveStatusWord = drive.getDriveStatus();
    const uint32_t word = driveStatusWord;
    if (word != previousDriveStatusWord)
    {
        // The text is made only where it is written: a change of the word allocates nothing otherwise.
        TRACE_STREAM(bldcMonitorScope, 1, traceName() << "Cont.  mon= " << BLDCMotorDrive::driveStatusText(word));
        // Taken before the hardware error flags are cleared below, which would leave RA_DONE.
        const int32_t code = drive.resultCode();
        using C = BLDCMonitorErrorEvents;
        if ((word & Flags::ERR_POSDEV) != 0)
            raiseMonitorError(C::POSDEV);
        if ((word & Flags::ERR_OVRTEMP) != 0)
            raiseMonitorError(C::OVRTEMP);
        if ((word & Flags::ERR_OVRCURR) != 0)
        {
            raiseMonitorError(C::OVRCURR);
            drive.clearHardwareErrorFlags();
        }
        if ((word & Flags::ERRHW_ENC) != 0)
        {
            raiseMonitorError(C::HW_ENC);
            drive.clearHardwareErrorFlags();
        }
        if ((word & Flags::ERRHW_POS) != 0)
        {
            raiseMonitorError(C::HW_POS);
            drive.clearHardwareErrorFlags();
        }
        if ((word & MONITOR_ERRORS) != 0)
        {
            drive.abortMove();
            // A pid of -1 or a receiver word of 0 means that no receiver is set; the abort above
            // and the log entry below happen all the same.
            if (asyncPid != -1 && asyncReceiver != 0)
            {
                auto* notification =
                    new BLDCMotorAsyncNotification(this, code, word, drive.getThermalState(), drive.thermalStateText());
                // The receiver word names the object in the receiving process that takes the report:
                // that process's loop hands it straight to it, past the process's own handlers.
                notification->setConsumer(SigConsumer::fromHandle(static_cast<uint32_t>(asyncReceiver)));
                OSUtil::Send(notification, asyncPid);
            }
            logRecord(BLDCLogRecord{BLDCLogRecord::KIND_EVENT_FAIL, 0, "C-Mon Error",
                                    BLDCMotorDrive::driveStatusText(word), "", BLDCMotorDrive::resultText(code)});
        }
    }
    // Stores the word read at the top, not a fresh one, so that a flag cleared in the meantime
    // counts as a change at the next call.
    previousDriveStatusWord = word;
}

// Ends a running move at once instead of waiting for the next channel signal. This needs an active
// action, the MOVE bit and a held drive; otherwise the base class call is all that happens here.
void BLDCMotorOpSeqDev::abortStart()
{
    OpSeqDeviceGeneric::abortStart();
    if (isIdle(0) || (transientMonitorWord & TMState::MOVE) == 0 || drive.allocationCount(this) <= 0)
        return;
    drive.abortMove();
    // Read again after abortMove, so that moveDone gets the state the abort left and not the one
    // of the last tick.
    transientMonitorWord = drive.getTransientMonitorState();
    moveDone(transientMonitorWord);
    drive.clearTransientMonitorState();
    drive.release(this);
}

double BLDCMotorOpSeqDev::getSpeed() const { return countsToSpeed(defaultParams.Speed); }
void BLDCMotorOpSeqDev::setSpeed(double value) { defaultParams.Speed = speedToCounts(value); }
double BLDCMotorOpSeqDev::getSpeedInit() const { return countsToSpeed(defaultParams.SpeedInit); }
void BLDCMotorOpSeqDev::setSpeedInit(double value) { defaultParams.SpeedInit = speedToCounts(value); }
double BLDCMotorOpSeqDev::getAcc() const { return countsToAcc(defaultParams.Acc); }
void BLDCMotorOpSeqDev::setAcc(double value) { defaultParams.Acc = accToCounts(value); }
double BLDCMotorOpSeqDev::getDropZoneSize() const { return countsToDistance(defaultParams.DropZoneSize); }
double BLDCMotorOpSeqDev::getDropZoneSpeed() const { return countsToSpeed(defaultParams.DropZoneSpeed); }
double BLDCMotorOpSeqDev::getSettlZoneSize() const { return countsToDistance(defaultParams.SettlZoneSize); }

// The size is kept twice, in defaultParams and in the drive's default monitor configuration. The
// configuration is read, changed in one field and written back, which keeps its other fields.
// setDropZoneSpeed and setSettlZoneSize work the same way.
void BLDCMotorOpSeqDev::setDropZoneSize(double value)
{
    defaultParams.DropZoneSize = distanceToCounts(value);
    TransientMonitorConfig config = drive.getDefaultTransientMonitorConfig();
    config.DropZoneSize_cnts = defaultParams.DropZoneSize;
    drive.setDefaultTransientMonitorConfig(config);
}

void BLDCMotorOpSeqDev::setDropZoneSpeed(double value)
{
    defaultParams.DropZoneSpeed = speedToCounts(value);
    TransientMonitorConfig config = drive.getDefaultTransientMonitorConfig();
    config.DropZoneSpeed_cntsPerMs = defaultParams.DropZoneSpeed;
    drive.setDefaultTransientMonitorConfig(config);
}

void BLDCMotorOpSeqDev::setSettlZoneSize(double value)
{
    defaultParams.SettlZoneSize = distanceToCounts(value);
    TransientMonitorConfig config = drive.getDefaultTransientMonitorConfig();
    config.SettlingZoneSize_Cnts = defaultParams.SettlZoneSize;
    drive.setDefaultTransientMonitorConfig(config);
}

void BLDCMotorOpSeqDev::setCurrent(int32_t milliamperes) { defaultParams.Current = milliamperes; }
int32_t BLDCMotorOpSeqDev::getCurrent() const { return defaultParams.Current; }

const char* BLDCMotorOpSeqDev::positionUnit() const { return "Cnts"; }
// The cast drops the fraction towards zero, so 12.9 becomes 12 and -12.9 becomes -12. The value
// must fit into int32_t.
int32_t BLDCMotorOpSeqDev::positionToCounts(double position) const { return static_cast<int32_t>(position); }
double BLDCMotorOpSeqDev::countsToPosition(int32_t counts) const { return counts; }

// A distance is the gap between two positions, so the count of position 0 is subtracted and the
// sign dropped. With the conversion above, -3.7 gives |-3 - 0| = 3; a constant offset in the
// conversion would cancel out.
int32_t BLDCMotorOpSeqDev::distanceToCounts(double distance) const
{
    return std::abs(positionToCounts(distance) - positionToCounts(0));
}

double BLDCMotorOpSeqDev::countsToDistance(int32_t counts) const
{
    return std::abs(countsToPosition(counts) - countsToPosition(0));
}

const char* BLDCMotorOpSeqDev::speedUnit() const { return "Cnts/ms"; }
double BLDCMotorOpSeqDev::speedToCounts(double speed) const { return speed; }
double BLDCMotorOpSeqDev::countsToSpeed(double counts) const { return counts; }
const char* BLDCMotorOpSeqDev::accUnit() const { return "Cnts/ms^2"; }
double BLDCMotorOpSeqDev::accToCounts(double acc) const { return acc; }
double BLDCMotorOpSeqDev::countsToAcc(double counts) const { return counts; }

double BLDCMotorOpSeqDev::readPosition() { return countsToPosition(drive.getDrivePosition()); }
int32_t BLDCMotorOpSeqDev::setDriveObjectName(const std::string&) { return 0; }
std::string BLDCMotorOpSeqDev::getDriveObjectName() { return ""; }
void BLDCMotorOpSeqDev::onMoveStart(BLDCMotorAction*) {}
void BLDCMotorOpSeqDev::onMoveEnd(BLDCMotorAction*) {}
