/*
 * Holds the state of the Z axis and turns moves given in micrometres into motor actions. setMotor
 * attaches the motor and sets up the monitors; it has to come before initPhase2, which registers
 * for the drive's notifications if a motor is present. Signals enter through receiveSignal, the
 * job steps build their moves with createMoveAction and log them through logMove, and finishAction
 * settles the reply. initState, inOperatingState and homeState are shared between jobs and
 * commands, and reportStateChange announces changes of the first two.
 */
#include "DeviceZAxis.h"

#include "ActionDeviceZAxis.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorAsyncNotification.h"
#include "DeviceZAxisTrace.h"
#include "DiagBuffer.h"
#include "DiagKinds.h"
#include "DistanceDiagCounter.h"
#include "EventController.h"
#include "OpSeqActionLocked.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "ZAxisMotor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

TraceScope deviceZAxisTrace("DeviceZAxis");

namespace
{
constexpr double POS_DEV_TIMEOUT_MS = 12000.0;
constexpr int32_t HOMING_DROP_ZONE_UM = 1200;
}  // namespace

DeviceZAxis& DeviceZAxis::instance()
{
    static DeviceZAxis device;
    return device;
}

DeviceZAxis::DeviceZAxis() : OpSeqDeviceGeneric(false, 1, DEVICE_NAME, true, true)
{
    // Each monitor starts with nothing set. setMotor then fills in fields of three of them, and
    // jobMoveToPos sets the block time-out of toPosMonitor.
    for (TransientMonitorConfig* monitor :
         {&homeBlockMonitor, &leaveHomeMonitor, &homingMonitor, &toPosMonitor, &bottomSenseMonitor})
        *monitor = BLDCMotorAction::unsetTransientMonitorConfig();
}

DeviceZAxis::~DeviceZAxis() = default;

const char* DeviceZAxis::initStateName(int32_t state)
{
    switch (state)
    {
    case INITIALIZING:
        return "INITIALIZING";
    case INITIALIZED:
        return "INITIALIZED";
    default:
        return "INIT_NEEDED";
    }
}

void DeviceZAxis::setMotor(ZAxisMotor& zMotor)
{
    // Stored first, because zCurrent below reads the setting through this pointer and would give 0
    // without it.
    motor = &zMotor;
    // Read, changed and written back, so the other monitor settings of the drive are kept. The
    // current limit is half the setting: 3000 mA gives 1500.
    continuousMonitor = zMotor.getDrive().getContinuousMonitorConfig();
    continuousMonitor.PosDevTimeout_ms = POS_DEV_TIMEOUT_MS;
    continuousMonitor.PosDev_CurrentLimit_mA = zCurrent() / 2;
    zMotor.getDrive().setContinuousMonitorConfig(continuousMonitor);
    homeBlockMonitor.ExpectBlocking = true;
    homeBlockMonitor.DoCheckCtrlDecay = true;
    homeBlockMonitor.CtrlDecay_CurrentLimit_mA = zCurrent() / 2;
    // A width, not a position: subtracting the counts of 0 um cancels a fixed offset, and abs a
    // reversed counting direction.
    homingMonitor.DropZoneSize_cnts = std::abs(zMotor.positionToCounts(HOMING_DROP_ZONE_UM) - zMotor.positionToCounts(0));
    bottomSenseMonitor.ExpectBlocking = true;
    bottomSenseMonitor.DoCheckCtrlDecay = true;
}

bool DeviceZAxis::isZDriveDetected() const { return motor != nullptr && motor->getDrive().isDetected(); }

int32_t DeviceZAxis::position() const
{
    return motor != nullptr ? static_cast<int32_t>(motor->readPosition()) : 0;
}

int32_t DeviceZAxis::zCurrent() const { return motor != nullptr ? motor->getCurrentSetting() : 0; }
int32_t DeviceZAxis::zCurrentHome() const { return motor != nullptr ? motor->getCurrentHomeSetting() : 0; }
int32_t DeviceZAxis::zCurrentLeaveHome() const { return motor != nullptr ? motor->getCurrentLeaveHomeSetting() : 0; }
int32_t DeviceZAxis::actualCurrent() const { return motor != nullptr ? motor->getDrive().getMotorCurrent_mA() : 0; }

// The new action belongs to the caller, which hands it to the engine. The speed goes from mm/s to
// um/s before the conversion, so 20 becomes 20000.0. A speed of 0 or less, or one that truncates
// to 0 counts, is passed on as -1, and so is a current of 0 or less.
BLDCMotorAction* DeviceZAxis::createMoveAction(int32_t pos_um, int32_t speed_mmps, int32_t current_mA, bool absolute,
                                               const TransientMonitorConfig& monitor)
{
    const int32_t posCnts = motor != nullptr ? motor->positionToCounts(pos_um) : 0;
    const int32_t speedCnts =
        speed_mmps > 0 && motor != nullptr ? static_cast<int32_t>(motor->speedToCounts(speed_mmps * 1000.0)) : -1;
    TRACE_STREAM(deviceZAxisTrace, 1, "DeviceZAxis::createMoveAction:");
    TRACE_STREAM(deviceZAxisTrace, 1, " move " << (absolute ? "absolute to" : "relative by"));
    TRACE_STREAM(deviceZAxisTrace, 1,
                 " pos=" << pos_um << "um, speed=" << speed_mmps << "mm/sec, current=" << current_mA << "mA");
    TRACE_STREAM(deviceZAxisTrace, 1, " posCnts=" << posCnts << "cnts, speedCnts=" << speedCnts << "cnts/ms");
    TRACE_STREAM(deviceZAxisTrace, 1, " " << monitor.text());
    return new BLDCMotorAction(motor != nullptr ? motor->getMotorId() : 0,
                               absolute ? BLDCMotorAction::MOVE_ABSOLUTE : BLDCMotorAction::MOVE_RELATIVE, posCnts,
                               speedCnts > 0 ? speedCnts : -1, current_mA > 0 ? current_mA : -1, -1, monitor);
}

void DeviceZAxis::receiveSignal(SigBase* signal)
{
    if (auto* notification = signalCast<BLDCMotorAsyncNotification>(signal))
    {
        onBldcMonitorNotification(*notification);
        signal->free();
        return;
    }
    if (BLDCDeviceCallSig::receiveOnHost(signal))
        return;
    // A command's job comes back in its locked action, which the engine frees.
    auto* locked = signalCast<OpSeqActionLocked>(signal);
    // Booked out before the base class gets the signal, since the pointer must not be used after
    // that. Locked actions of other parents are left alone.
    if (locked != nullptr && locked->getParent() == static_cast<void*>(this))
        (void)commandJobs.ended(locked);
    OpSeqDeviceGeneric::receiveSignal(signal);
}

void DeviceZAxis::onBldcMonitorNotification(BLDCMotorAsyncNotification& notification)
{
    TRACE_STREAM(deviceZAxisTrace, 1,
                 "DeviceZAxis(" << getName() << "): BLDC-C-Mon async notification:" << notification.text());
    // -1 stands for an unknown home state, 0 for away from home and 1 for homed. After a
    // notification the next JOB_HOME therefore moves the axis instead of finishing at once.
    homeState = -1;
    inOperatingState = (notification.driveStatus & BLDCMotorDrive::DriveStatusFlags::ON) != 0;
}

void DeviceZAxis::reportStateChange()
{
    // Compared with the values last sent, so switching off an axis already reported as off sends
    // nothing.
    if (inOperatingState == reportedOperatingState && initState == reportedInitState)
        return;
    switch (initState)
    {
    case INITIALIZING:
        EventController::sendTrigger(TRIGGER_INITIALIZING);
        break;
    case INITIALIZED:
        EventController::sendTrigger(inOperatingState ? TRIGGER_OPERATING : TRIGGER_INITIALIZED_OFF);
        break;
    default:
        EventController::sendTrigger(TRIGGER_NOT_INITIALIZED);
        break;
    }
    reportedOperatingState = inOperatingState;
    reportedInitState = initState;
}

// Converts the target as an absolute position, so it suits the absolute moves of the jobs, not the
// relative ones of the initialisation. If the returned action is of another kind, or there is
// none, nothing is logged.
void DeviceZAxis::logReturnedMove(const char* name, uint32_t channel)
{
    auto* move = signalCast<BLDCMotorAction>(getReturnedAction(channel));
    if (move == nullptr)
        return;
    const double target = motor != nullptr ? motor->countsToPosition(move->position) : 0.0;
    logMove(name, target, move->current, actualCurrent(), move->getReply(), move->getResultText());
}

// Takes the target in um and logs positions in mm. A move from 100 mm to a target of 40000 um that
// stops at 41 mm logs 100, 40 and 41 and adds 59 to the distance. Just the net difference between
// two calls counts, so travel up and down in between is not seen.
void DeviceZAxis::logMove(const std::string& desc, double zSet_um, int32_t iMax_mA, int32_t iAct_mA, int32_t rc,
                          const std::string& err)
{
    zPos_mm = motor != nullptr ? motor->readPosition() / 1000.0 : 0.0;
    TRACE_STREAM(deviceZAxisTrace, 1, " z-zxis: act. pos " << zPos_mm << "mm");
    // A negative limit means that none was given. 0 is kept, as JOB_OFF passes it.
    if (iMax_mA < 0)
        iMax_mA = motor != nullptr ? motor->getCurrent() : 0;
    std::ostringstream line;
    line << desc << "," << zPosLogged_mm << "," << zSet_um / 1000.0 << "," << zPos_mm << "," << iMax_mA << ","
         << iAct_mA << "," << rc << "," << err;
    TRACE_STREAM(deviceZAxisTrace, 1, "DeviceZAxis::logMove: " << line.str());
    // The log and the counter are created in initPhase2 and released in deinitPhase5; a move
    // outside that span is traced but not recorded.
    if (moveLog)
        moveLog->enter("%s", line.str().c_str());
    if (distanceCounter)
        distanceCounter->update(static_cast<float>(std::fabs(zPos_mm - zPosLogged_mm)));
    // Moved on last, because both the log line and the distance need the previous position.
    zPosLogged_mm = zPos_mm;
}

void DeviceZAxis::finishAction(int32_t resultCode, uint32_t channel)
{
    auto* action = signalCast<ActionDeviceZAxis>(getCurrentAction(channel));
    if (action != nullptr)
    {
        // A code given by the job wins; 0 lets the trace list decide.
        if (resultCode == 0)
            resultCode = action->traceList.firstResultOfDevice(this);
        action->setReply(resultCode);
        TRACE_STREAM(deviceZAxisTrace, 1,
                     "Finished " << action->getJobName() << ", Reply=" << resultCode << ", "
                                 << action->getResultText());
        TRACE_STREAM(deviceZAxisTrace, 1, action->traceList.toText());
        TRACE_STREAM(deviceZAxisTrace, 2, dumpStateText());
        // Comes before the base call, which ends the action: the command needs the results while
        // the action is still current.
        answerReplyCommand(*action, resultCode);
    }
    OpSeqDeviceGeneric::finishAction(resultCode, channel);
}

std::string DeviceZAxis::dumpStateText()
{
    std::ostringstream text;
    text << " initState:        " << initStateName(initState) << "\n"
         << " inOperatingState: " << (inOperatingState ? 1 : 0) << "\n"
         << " zPos(state):      " << zPos_mm << "mm\n"
         << " zPos(drive):      " << (motor != nullptr ? motor->readPosition() / 1000.0 : 0.0) << "mm\n";
    return text.str();
}

void DeviceZAxis::initPhase2(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase2(signal);
    const std::string name = std::string("ZMOVELOG_") + getName();
    moveLog = std::make_unique<DiagBuffer>(name, "%s", DIAG_FLASH, 30, 0, 4);
    // The first entry names the columns in the order in which logMove writes them, so both have to
    // change together.
    moveLog->enter("%s", "Desc,Zold,Zset,Zcurr,Imax,Iact,RC,Err");
    distanceCounter = std::make_unique<DistanceDiagCounter>(name, DIAG_FLASH);
    if (motor != nullptr)
        motor->setAsyncNotificationReceiver(getHostPid(), static_cast<int32_t>(getHandle()));
}

void DeviceZAxis::deinitPhase5(DeInitSignal* signal)
{
    OpSeqDeviceGeneric::deinitPhase5(signal);
    distanceCounter.reset();
    moveLog.reset();
}
