/*
 * Runs the transport's central bookkeeping: it receives signals on the host process, ends jobs,
 * and tells subscribers about the outcome. Jobs arrive as actions and end in finishAction, which
 * stores the last position and destination, writes the logs and, for a job without a parent,
 * builds and distributes a DTSR. Drive reports take a second path and can clear the operating
 * state between or during jobs. The subscriber list, operating state and init flags are shared by
 * these paths, so they are meant to be touched on the host process once it runs.
 */
#include "DeviceTransport.h"

#include "ActionDeviceTransport.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAsyncNotification.h"
#include "BLDCMotorOpSeqDev.h"
#include "ContourBasedPathComputation.h"
#include "DeviceTransportAsyncNotification.h"
#include "DeviceTransportTrace.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "DistanceDiagCounter.h"
#include "OpSeqActionLocked.h"
#include "ReferenceMarkScanData.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "RobotMotorRegistry.h"
#include "ThetaMotor.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TransportInitState.h"
#include "TransportJobLog.h"

#include <limits>

namespace
{
std::unique_ptr<RobotCoordinateTranslation_Base> CloneOf(const RobotCoordinateTranslation_Base& translation)
{
    return std::unique_ptr<RobotCoordinateTranslation_Base>(translation.clone());
}
}  // namespace

// Created on the first call; the language guarantees that concurrent first calls still build just
// one object.
DeviceTransport& DeviceTransport::instance()
{
    static DeviceTransport device;
    return device;
}

// The three destinations start as needle translations, so that dumpStateText and finishAction can
// dereference them before the first job has ended.
DeviceTransport::DeviceTransport()
    : OpSeqDeviceGeneric(false, 1, DEVICE_NAME, true, true), robotMotors(RobotMotorRegistry::instance()),
      pathComputation(ContourBasedPathComputation::instance()),
      basicHomeDestination(std::make_unique<RobotCoordTrans_Needle>()),
      lastJobDestination(std::make_unique<RobotCoordTrans_Needle>()),
      currentPosTranslation(std::make_unique<RobotCoordTrans_Needle>())
{
}

// Returns null when the registry has no motor for the axis, so callers have to check the result.
BLDCMotorOpSeqDev* DeviceTransport::axisDevice(int32_t axis)
{
    PelkoBLDCMotor* motor = nullptr;
    return RobotMotorRegistry::instance().motorForAxis(axis, motor) ? motor : nullptr;
}

// Opens the limits to the full int32 range on those of the three axes that have a motor; an absent
// axis is skipped.
void DeviceTransport::openAxisLimits()
{
    for (int32_t axis : {Y_AXIS, THETA_AXIS, Z_AXIS})
        if (BLDCMotorOpSeqDev* motor = axisDevice(axis))
            motor->getDrive().writePositionLimits(std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max());
}

// An axis without a motor reads as 0.0, which the result does not distinguish from a real position
// of zero.
PhysPosYTZ DeviceTransport::currentYTZ() const
{
    BLDCMotorOpSeqDev* y = axisDevice(Y_AXIS);
    BLDCMotorOpSeqDev* theta = axisDevice(THETA_AXIS);
    return PhysPosYTZ(y != nullptr ? y->readPosition() : 0.0, theta != nullptr ? theta->readPosition() : 0.0);
}

// The comparison requires every bit of the mask. With a mask of binary 111 and flags of 101, the
// AND gives 101 and the answer is false, whereas a plain non-zero test would say true.
bool DeviceTransport::isFullyInitialized() const
{
    return (initStateFlags & TransportInitState::FULL) == TransportInitState::FULL;
}

bool DeviceTransport::isRangeKnown() const
{
    return (initStateFlags & TransportInitState::RANGE_ALL) == TransportInitState::RANGE_ALL;
}

bool DeviceTransport::isReferenced() const
{
    return (initStateFlags & TransportInitState::REFERENCED_ALL) == TransportInitState::REFERENCED_ALL;
}

// Reads the axis positions afresh, so the actual position may differ from the last position of the
// job if an axis has moved since.
std::string DeviceTransport::dumpStateText()
{
    const PhysPosYTZ actual = currentYTZ();
    const RCP rcp = lastJobDestination->rcp();
    const int32_t toolIndex = lastJobDestination->tool().ToolIdx;
    std::string text = " InitStateFlags: " + TransportInitState::text(initStateFlags) + "\n";
    text += std::string(" OperatingState: ") + (operating != 0 ? "operating" : "SHUT DOWN") + "\n";
    text += " Z-axis detected: " + std::to_string(zAxisDetected) + "\n";
    text += " TMC_current=" + TMC_current.toString() + "\n";
    text += " Last job: " + lastJobDestination->toStringWithParams("") + "\n";
    text += "  Last pos of job: " + lastJobPosition.toString() + "\n";
    text += "  Actual pos: " + actual.toString() + " equivalent to:\n";
    // The actual position is also shown as seen by the other tools. The last job's own tool is
    // left out: with index 2, the needle and sensor lines appear but not the FC valve line.
    if (toolIndex != 1)
        text += " " + RobotCoordTrans_Needle(actual, rcp).toString("") + "\n";
    if (toolIndex != 2)
        text += " " + RobotCoordTrans_FCValve(actual, rcp).toString("") + "\n";
    if (toolIndex != 4)
        text += " " + RobotCoordTrans_ReflectionSensorDetector(actual, rcp).toString("") + "\n";
    text += " DTSR_last=" + DTSR_last.toString() + "\n";
    return text;
}

void DeviceTransport::dumpState() { TRACE_FORCE_STREAM(dumpStateText()); }

// Once a host runs the device, the request travels there as a signal and receiveSignal adds the
// entry, so the list is not changed while the host iterates over it. Duplicates are not filtered:
// subscribing twice gives two notifications.
void DeviceTransport::subscribe(int32_t pid, SigConsumer* receiver)
{
    if (getHostPid() <= 0)
    {
        // No host runs the device yet: nothing else uses the list.
        subscribers.emplace_back(pid, receiver);
        return;
    }
    auto* subscription = new DeviceTransportAsyncNotification(pid, receiver);
    subscription->setConsumer(this);
    subscription->Send(getHostPid());
}

// Each receiver gets a notification object of its own. The one passed as except is skipped; null
// skips nobody who has a receiver.
void DeviceTransport::notifySubscribers(const DTSR& record, SigConsumer* except)
{
    for (const auto& [pid, receiver] : subscribers)
    {
        if (receiver == except)
            continue;
        auto* notification = new DeviceTransportAsyncNotification(record);
        notification->setConsumer(receiver);
        notification->Send(pid);
    }
}

// Subscriptions and drive reports are consumed and freed here, and call signals are handled by
// receiveOnHost. The rest goes on to the base class, including a locked action that was just noted
// in commandJobs.
void DeviceTransport::receiveSignal(SigBase* signal)
{
    if (auto* subscription = signalCast<DeviceTransportAsyncNotification>(signal))
    {
        subscribers.emplace_back(subscription->subscriberPid, subscription->subscriberReceiver);
        signal->free();
        return;
    }
    if (auto* report = signalCast<BLDCMotorAsyncNotification>(signal))
    {
        onDriveReport(*report);
        signal->free();
        return;
    }
    if (BLDCDeviceCallSig::receiveOnHost(signal))
        return;
    // A command's job comes back in its locked action, which the engine frees.
    auto* locked = signalCast<OpSeqActionLocked>(signal);
    if (locked != nullptr && locked->getParent() == static_cast<void*>(this))
        (void)commandJobs.ended(locked);
    OpSeqDeviceGeneric::receiveSignal(signal);
}

// A drive's current monitor reports a fault. The report's drive status tells whether the drive is still
// switched on; a drive that is off leaves the transport not operating.
void DeviceTransport::onDriveReport(BLDCMotorAsyncNotification& notification)
{
    const std::string driveName = notification.device != nullptr ? notification.device->getName() : "";
    TRACE_STREAM(deviceTransportTrace, 1,
                 "DeviceTransport(" << getName() << "): BLDC-C-Mon async notification:\n " << driveName << ":\n"
                                    << notification.text());
    // A report can only clear the operating state. A drive that is on again does not restore it;
    // that takes an initialisation which ends with a successful basic home.
    if ((notification.driveStatus & BLDCMotorDrive::DriveStatusFlags::ON) == 0)
        operating = 0;
    // While a job runs, no separate record is sent. The changed operating state still reaches
    // subscribers through the record that finishAction builds for that job.
    if (!isIdle(0))
        return;
    DTSR record;
    // No job stands behind this record, so a fixed id marks it as a drive report, and the two
    // positions stay unset.
    record.UJTID = DRIVE_REPORT_UJTID;
    record.OS = operating;
    record.RC = notification.errorCode;
    record.TMC.UM = driveName + ": " + notification.text();
    notifySubscribers(record, nullptr);
}

void DeviceTransport::finishWithEvent(int32_t reply, int32_t errorEvent)
{
    if (OpSeqAction* action = getCurrentAction(0))
        action->setErrorEvent(errorEvent);
    finishAction(reply, 0);
}

// Ends a job after its clean-up. An error event that was set earlier is kept, and a stored reply
// wins over the one passed in: with RE_ABORTED stored, the job ends as aborted even if
// PELKO_ROBOT_NOT_INITIALIZED is passed.
void DeviceTransport::finishWithStoredReply(int32_t reply, int32_t event, ActionDeviceTransport& action)
{
    if (action.getErrorEvent() == 0)
        action.setErrorEvent(event);
    finishAction(action.ReplyCodeBeforeCleanUp != 0 ? action.ReplyCodeBeforeCleanUp : reply, 0);
}

// As with the stored reply, the code kept from before the clean-up comes first. A null returned
// action counts as reply 0.
void DeviceTransport::finishWithReturnedReply(OpSeqAction* returned, ActionDeviceTransport& action)
{
    const int32_t reply = returned != nullptr ? returned->getReply() : 0;
    finishAction(action.ReplyCodeBeforeCleanUp != 0 ? action.ReplyCodeBeforeCleanUp : reply, 0);
}

void DeviceTransport::setHomeDestination(const RobotCoordinateTranslation_Base& destination, const CTALP& cookie)
{
    basicHomeDestination = CloneOf(destination);
    basicHomeCookie = cookie;
}

// Ends the current job. The position and destination are stored first because the traces, the log
// lines and the record below read them.
void DeviceTransport::finishAction(int32_t resultCode, uint32_t channel)
{
    auto* action = signalCast<ActionDeviceTransport>(getCurrentAction(channel));
    // An action that is not a transport action has no destination or record, so it goes straight
    // to the base class.
    if (action == nullptr)
    {
        OpSeqDeviceGeneric::finishAction(resultCode, channel);
        return;
    }
    action->setReply(resultCode);
    lastJobPosition = currentYTZ();
    lastJobDestination = CloneOf(*action->RCT_DestinationInternal);
    // The current position is expressed in the terms of the job's destination: same kind of
    // translation, but with the y and theta just read from the motors.
    currentPosTranslation = CloneOf(*lastJobDestination);
    currentPosTranslation->setYTZ(lastJobPosition);
    TRACE_STREAM(deviceTransportTrace, 1,
                 getName() << ": Finished " << transportJobName(action->job) << ", Reply=" << resultCode);
    TRACE_STREAM(deviceTransportTrace, 2, dumpStateText());
    logJobsGeneric(jobLogFine.get(), true, true, *action);
    // Only a job without a parent reports to the outside. The sub-jobs of an initialisation appear
    // in the fine log but send no record, so subscribers see one result per request.
    if (action->JobID_Parent == 0)
    {
        DTSR record;
        record.UJTID = action->JobID;
        record.OS = operating;
        record.I = isFullyInitialized() ? 1 : 0;
        // Set to 1 only if all four conditions hold. A job that ends with reply 0 on a transport
        // that is not operating still gives 0.
        record.AVTP = TMC_current.TRURCvalid && operating != 0 && isFullyInitialized() && resultCode == 0 ? 1 : 0;
        record.TMC = TMC_current;
        record.setLastJob(lastJobDestination.get());
        record.setCurrPos(currentPosTranslation.get());
        record.RC = resultCode;
        DTSR_last = record;
        TRACE_STREAM(deviceTransportTrace, 1, getName() << " DTSR=(" << record.toString() << ")");
        action->jobRecord = record;
        logJobsGeneric(jobLog.get(), false, false, *action);
        // The requester is skipped here, since it is the one that gets the finished action itself.
        notifySubscribers(record, action->requester);
    }
    // Comes last, so that everything above still works on the current action.
    OpSeqDeviceGeneric::finishAction(resultCode, channel);
}

// The line is passed through "%s", so a percent sign in it is printed as it stands. A null buffer
// skips the entry but not the trace.
void DeviceTransport::logJobsGeneric(DiagBuffer* buffer, bool withCorrection, bool withTrace,
                                     ActionDeviceTransport& action)
{
    if (withTrace)
        TRACE_STREAM(deviceTransportLogTrace, 1,
                     getName() << "::logJobsGeneric: " << transportJobDescription(action, lastJobPosition));
    if (buffer != nullptr)
        buffer->enter("%s", transportJobLogLine(action, withCorrection, lastJobPosition).c_str());
}

// The whole set is kept even when a motor is absent; the zone values are passed on only to the
// axes that exist.
void DeviceTransport::storeDefaultParams(const TransportDefaultParams& params)
{
    defaultParams = params;
    if (BLDCMotorOpSeqDev* y = axisDevice(Y_AXIS))
    {
        y->setDropZoneSize(params.YDropZoneSize);
        y->setDropZoneSpeed(params.YDropZoneSpeed);
        y->setSettlZoneSize(params.YSettlZoneSize);
    }
    if (BLDCMotorOpSeqDev* theta = axisDevice(THETA_AXIS))
    {
        theta->setDropZoneSize(params.ThetaDropZoneSize);
        theta->setDropZoneSpeed(params.ThetaDropZoneSpeed);
        theta->setSettlZoneSize(params.ThetaSettlZoneSize);
    }
}
