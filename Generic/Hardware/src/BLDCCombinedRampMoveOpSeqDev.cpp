/*
 * Moves several motors together along one ramp that is generated in FPGA registers, each drive
 * mapping the common ramp onto its own start and end position. An action passes through doAction,
 * which checks the jobs, reserves the drives, brings them into run mode and releases the ramp.
 * From then on the device is driven by samples: fill reads the ramp registers, consume hands them
 * to monitorTick, and that ends the move once both ramp and drives are finished. The drive list
 * and the monitor state connect the two halves; endMove answers the action, gives the drives back
 * and clears both.
 */
#include "BLDCCombinedRampMoveOpSeqDev.h"

#include "AcquisitionChannelSignal.h"
#include "BLDCCombinedRampMoveAction.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorOpSeqDev.h"
#include "DiagBuffer.h"
#include "FPGADriver.h"
#include "Trace.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <set>
#include <sstream>

TraceScope crmDeviceScope("BLDCCombinedRampMoveDevice");
TraceScope crmMonitorScope("BLDCCombinedRampMoveDeviceMonitor");
TraceScope crmLoggingScope("BLDCCombinedRampMoveDeviceLogging");

namespace
{
constexpr const char* PREFIX = "BLDCCRMDev: ";
constexpr size_t ACTION_LOG_ENTRIES = 100;
constexpr size_t EVENT_LOG_ENTRIES = 30;
constexpr double MIN_RESERVE_FACTOR = 1.0;
constexpr double MAX_RESERVE_FACTOR = 5.0;
// Stands in for virtual speed and acceleration when no motor of the move has a distance to cover.
constexpr double DEFAULT_VIRTUAL_LIMIT = 1000.0;

using A = BLDCCombinedRampMoveAction;
using MS = BLDCCombinedRampMoveOpSeqDev::CombinedRampMonitorState;
using TM = BLDCMotorDrive::TransientMonitorState;
using Flags = BLDCMotorDrive::DriveStatusFlags;

// One of these status bits on one motor is enough for checkMotors to refuse the whole move before
// a drive is reserved.
constexpr uint32_t DRIVE_STATUS_ERRORS =
    Flags::ERR_POSDEV | Flags::ERR_OVRTEMP | Flags::ERR_OVRCURR | Flags::ERRHW_POS | Flags::ERRHW_ENC;
// These bits are looked at while the move runs; one drive showing one of them stops all drives of
// the move.
constexpr uint32_t DRIVE_FAILURES = TM::ERR_BLOCKED_POS | TM::ERR_BLOCKED_CURR | TM::ERR_LOW_CURR;

std::atomic<BLDCCombinedRampMoveOpSeqDev*> theInstance{nullptr};

// "[" name "," positions "]" of a job.
std::string jobPositions(const CombinedRampMotorJob& job, int32_t start, int32_t current, int32_t target,
                         bool inUnits)
{
    // The closing bracket is left to the caller, because completeMove appends further fields
    // before it.
    return "[" + job.deviceName() + "," + job.device->positionsText(start, current, target, inUnits);
}
}  // namespace

BLDCCombinedRampMoveOpSeqDev::BLDCCombinedRampMoveOpSeqDev(const Registers& registers, double rampTickSeconds)
    : OpSeqDeviceGeneric(false, 1, DEVICE_NAME, true, false), registers(registers), rampTick(rampTickSeconds),
      fpga(FPGADriver::instance())
{
    theInstance.store(this);
}

BLDCCombinedRampMoveOpSeqDev::~BLDCCombinedRampMoveOpSeqDev()
{
    // The exchange clears the pointer only if it still names this object, so a device constructed
    // later stays registered. It needs a local variable because it writes the found value back on
    // a mismatch.
    BLDCCombinedRampMoveOpSeqDev* self = this;
    theInstance.compare_exchange_strong(self, nullptr);
}

BLDCCombinedRampMoveOpSeqDev* BLDCCombinedRampMoveOpSeqDev::instance() { return theInstance.load(); }

uint32_t BLDCCombinedRampMoveOpSeqDev::readRegister(uint32_t address) const { return fpga->GetRegister32(address); }

void BLDCCombinedRampMoveOpSeqDev::writeRegister(uint32_t address, uint32_t value)
{
    fpga->SetRegister32(address, value);
}

std::string BLDCCombinedRampMoveOpSeqDev::monitorStateText(uint32_t state)
{
    // The index is the bit number, so the order of the names must follow the bits of the monitor
    // state. State 17 has bits 0 and 4 set and gives "CRM-Mon= move-|arrived|"; bits above the
    // last name are left out.
    static constexpr const char* NAMES[] = {"move-|",    "CRM term.|", "motors term.|", "terminated|",
                                            "arrived|", "blocked|",   "ERR FAIL|"};
    std::string text = "CRM-Mon= ";
    for (uint32_t bit = 0; bit < sizeof(NAMES) / sizeof(NAMES[0]); ++bit)
    {
        if ((state & (1u << bit)) != 0)
            text += NAMES[bit];
    }
    return text;
}

void BLDCCombinedRampMoveOpSeqDev::initPhase2(InitSignal*)
{
    // The buffers exist only between this phase and deinitPhase5. Outside that span logRecord
    // passes null pointers, and a record then reaches the trace only.
    actionLog = std::make_unique<DiagBuffer>("BLDCCRMACTLOG", "%s", ACTION_LOG_ENTRIES);
    eventLog = std::make_unique<DiagBuffer>("BLDCCRMEVENT", "%s", EVENT_LOG_ENTRIES);
}

void BLDCCombinedRampMoveOpSeqDev::deinitPhase5(DeInitSignal*)
{
    eventLog.reset();
    actionLog.reset();
}

const DiagBuffer* BLDCCombinedRampMoveOpSeqDev::findBuffer(const std::string& bufferName) const
{
    for (const DiagBuffer* buffer : {actionLog.get(), eventLog.get()})
    {
        if (buffer != nullptr && buffer->getName() == bufferName)
            return buffer;
    }
    return nullptr;
}

void BLDCCombinedRampMoveOpSeqDev::logRecord(const BLDCLogRecord& record)
{
    record.log(crmLoggingScope, PREFIX, actionLog.get(), eventLog.get());
}

// Gives null when channel 0 is idle or its action is of another type, so callers have to test the
// result before using it.
BLDCCombinedRampMoveAction* BLDCCombinedRampMoveOpSeqDev::currentMove()
{
    if (isIdle(0))
        return nullptr;
    return signalCast<BLDCCombinedRampMoveAction>(getCurrentAction(0));
}

void BLDCCombinedRampMoveOpSeqDev::receiveSignal(SigBase* signal)
{
    // Sampled channel data and calls posted from other threads are taken first; what is neither
    // goes on to the base class.
    if (!BLDCDeviceCallSig::receiveOnHost(signal))
        OpSeqDeviceGeneric::receiveSignal(signal);
}

void BLDCCombinedRampMoveOpSeqDev::doAction(uint32_t channel, bool abortRequested)
{
    BLDCCombinedRampMoveAction* action = currentMove();
    if (channel != 0 || action == nullptr)
        return;
    // State 0 marks an action that has not been started. Once setState(1, 0) has run, further
    // calls for the same move return without effect, and the end comes from monitorTick or
    // abortStart.
    const bool fresh = getState(0) == 0;
    if (fresh)
        TRACE_STREAM(crmDeviceScope, 1, PREFIX << "action: UMID=" << action->umid << ": " << action->getJobName());
    if (action->job != A::CRM_MOVE_RELATIVE && action->job != A::CRM_MOVE_ABSOLUTE)
    {
        finishAction(OpSeqAction::RE_ABORTED, 0);
        return;
    }
    if (!fresh)
        return;
    if (abortRequested)
    {
        finishAction(OpSeqAction::RE_ABORTED, 0);
        return;
    }
    // The order matters: prepareJobs fills in job.drive, which the other two steps dereference,
    // and the drives are reserved last so that a refusal by an earlier step leaves nothing to
    // release. The first answer other than RA_DONE becomes the reply of the action.
    for (int32_t (BLDCCombinedRampMoveOpSeqDev::*step)(A&) :
         {&BLDCCombinedRampMoveOpSeqDev::prepareJobs, &BLDCCombinedRampMoveOpSeqDev::checkMotors,
          &BLDCCombinedRampMoveOpSeqDev::allocateDrives})
    {
        const int32_t refusal = (this->*step)(*action);
        if (refusal != OpSeqAction::RA_DONE)
        {
            finishAction(refusal, 0);
            return;
        }
    }
    setState(1, 0);
    enterRunMode(*action);
    startRamp(*action);
}

// Works out the values the move will really use and keeps them in the Act fields beside the
// requested ones. A requested speed, acceleration or current of zero or less means the default of
// that motor.
int32_t BLDCCombinedRampMoveOpSeqDev::prepareJobs(A& action)
{
    std::set<const BLDCMotorOpSeqDev*> seen;
    for (CombinedRampMotorJob& job : action.motorJobs)
    {
        const MotorDefaultParams defaults = job.device->getMotorDefaultParams();
        job.ActSpeed_Max_CntsPerMs = job.Speed_Max_CntsPerMs > 0 ? job.Speed_Max_CntsPerMs : defaults.Speed;
        job.ActAcc_CntsPerMsMs = job.Acc_CntsPerMsMs > 0 ? job.Acc_CntsPerMsMs : defaults.Acc;
        job.ActCurrent_mA = job.Current_mA > 0 ? job.Current_mA : defaults.Current;
        // A factor of 0 becomes 1.0 and one of 8 becomes 5.0, so the drive's speed limit does not
        // fall below the motor's own speed.
        job.CtrlrSpeedReserveFactor = std::clamp(job.CtrlrSpeedReserveFactor, MIN_RESERVE_FACTOR, MAX_RESERVE_FACTOR);
        job.drive = &job.device->getDrive();
        // One device may appear only once, since two jobs would set two different ranges on the
        // same drive.
        if (!seen.insert(job.device).second)
            return A::RE_INVALID_JOBS;
    }
    return OpSeqAction::RA_DONE;
}

// Reads and traces every motor before judging, so the trace shows the state of all of them even if
// the first one is the reason for the refusal. A missing motor or index takes precedence over a
// status error. The positions stored here are the base for enterRunMode and for relative moves.
int32_t BLDCCombinedRampMoveOpSeqDev::checkMotors(A& action)
{
    bool allSeen = true;
    bool statusError = false;
    for (CombinedRampMotorJob& job : action.motorJobs)
    {
        job.IsMotorAndIndexFound = job.device->isIndexFound();
        job.driveStatus = job.drive->getDriveStatus();
        job.mode = job.drive->getMode();
        job.Pos_Initial_Cnts = job.drive->getDrivePosition();
        TRACE_STREAM(crmDeviceScope, 1, PREFIX << job.initialStateText());
        allSeen = allSeen && job.IsMotorAndIndexFound;
        statusError = statusError || (job.driveStatus & DRIVE_STATUS_ERRORS) != 0;
    }
    if (!allSeen)
        return A::RE_SOME_MOTOR_NOT_SEEN;
    if (statusError)
        return A::RE_SOME_MOTOR_CM_ERROR;
    return OpSeqAction::RA_DONE;
}

int32_t BLDCCombinedRampMoveOpSeqDev::allocateDrives(A& action)
{
    for (CombinedRampMotorJob& job : action.motorJobs)
    {
        // Reservation is all or nothing: an answer of 0 from one drive gives back those already
        // taken, and the action ends with RE_CONCURRENCY.
        if (job.drive->allocate(this) == 0)
        {
            releaseDrives(action);
            return A::RE_CONCURRENCY;
        }
    }
    return OpSeqAction::RA_DONE;
}

void BLDCCombinedRampMoveOpSeqDev::releaseDrives(const A& action)
{
    // A drive that another device owns answers 0 and stays with it.
    for (const CombinedRampMotorJob& job : action.motorJobs)
        job.drive->release(this);
}

// Brings all drives into run mode from a common, standing situation. If even one is not in run
// mode, the others go back to position mode at their initial position too, and each range is
// narrowed to that single position. If all are in run mode already, only speed and current are
// set.
void BLDCCombinedRampMoveOpSeqDev::enterRunMode(A& action)
{
    bool allInRunMode = true;
    for (const CombinedRampMotorJob& job : action.motorJobs)
    {
        if (job.drive->getMode() == BLDCMotorDrive::RUN)
            continue;
        TRACE_STREAM(crmDeviceScope, 2, PREFIX << "motor '" << job.deviceName() << "' not in run-mode");
        allInRunMode = false;
    }
    if (!allInRunMode)
    {
        TRACE_STREAM(crmDeviceScope, 1, PREFIX << "initial transition to run-mode required...");
        for (const CombinedRampMotorJob& job : action.motorJobs)
        {
            if (job.drive->getMode() == BLDCMotorDrive::POSITION)
                continue;
            job.drive->setPositionModeWithCurrent(job.Pos_Initial_Cnts, job.device->getCurrent());
            TRACE_STREAM(crmDeviceScope, 2, " revert to pos-mode with '" << job.deviceName() << "'");
        }
        // The ramp is held while the drives take their initial position as their whole range.
        writeRegister(registers.control, RAMP_HOLD_13);
        // With start and end equal, the range leaves a drive nothing to travel, whatever the ramp
        // counter currently holds.
        for (const CombinedRampMotorJob& job : action.motorJobs)
            job.drive->setCrmRange(job.Pos_Initial_Cnts, job.Pos_Initial_Cnts);
        writeRegister(registers.control, readRegister(registers.control) & ~RAMP_HOLD_14);
    }
    TRACE_STREAM(crmDeviceScope, 1, PREFIX << "setting run-mode params...");
    // The reserve lifts the drive's limit above the speed from which the ramp is planned: 20
    // cnts/ms with a factor of 1.5 allows the drive 30.
    for (const CombinedRampMotorJob& job : action.motorJobs)
        job.drive->run(job.ActSpeed_Max_CntsPerMs * job.CtrlrSpeedReserveFactor, job.ActCurrent_mA);
}

void BLDCCombinedRampMoveOpSeqDev::startRamp(A& action)
{
    std::string positions;
    for (CombinedRampMotorJob& job : action.motorJobs)
    {
        // Relative positions become absolute by adding the position read in checkMotors: initial
        // 5000 with start 0 and end 200 gives 5000 and 5200. The sums are written back into the
        // job, so this must run only once per action.
        if (action.job == A::CRM_MOVE_RELATIVE)
        {
            job.Pos_Start_Cnts += job.Pos_Initial_Cnts;
            job.Pos_End_Cnts += job.Pos_Initial_Cnts;
        }
        positions += jobPositions(job, job.Pos_Start_Cnts, job.Pos_Start_Cnts, job.Pos_End_Cnts, true) + "]";
    }
    action.startRecord.text2 = positions;
    logRecord(action.startRecord);
    const Ramp ramp = computeRamp(action.motorJobs, speedScale.load(), rampTick);

    // Must come before the drive list is filled, because it empties that list along with the state
    // of the previous move.
    clearMoveData();
    rampEnd = ramp.virtualDistance;
    for (const CombinedRampMotorJob& job : action.motorJobs)
        drives.push_back(job.drive);

    // Both hold bits are set while end, speed, divider and the drive ranges change one after
    // another, so the ramp does not run on a mixture of old and new values. The other control bits
    // are kept by reading the register first.
    writeRegister(registers.control, readRegister(registers.control) | RAMP_HOLD_13 | RAMP_HOLD_14);
    writeRegister(registers.end, static_cast<uint32_t>(ramp.virtualDistance));
    writeRegister(registers.speed, static_cast<uint32_t>(ramp.speedValue));
    writeRegister(registers.divider, static_cast<uint32_t>(ramp.divider));
    for (const CombinedRampMotorJob& job : action.motorJobs)
    {
        job.drive->setCrmRange(job.Pos_Start_Cnts, job.Pos_End_Cnts);
        job.drive->setupTransientMonitor(job.Pos_End_Cnts, job.config, job.ActCurrent_mA);
    }
    // Raised before the ramp is let go, so that the next sample carries the start to monitorTick.
    // Until then the monitor state has no MOVE bit and the ticks neither supervise nor end the
    // move.
    newMoveFlag.store(true);
    for (BLDCMotorDrive* drive : drives)
        drive->markMoveStart();
    // A single write lifts both holds and sets the running bit, after all drives have been
    // prepared.
    writeRegister(registers.control,
                  (readRegister(registers.control) & ~(RAMP_HOLD_14 | RAMP_HOLD_13)) | RAMP_RUNNING);
}

// Finds one virtual ramp that no motor is too slow for. The longest distance becomes the virtual
// one, and each motor follows with its share f of it. With distances 1000 and 250 and speeds 20
// and 10, the shares are 1 and 0.25, the virtual limits 20 and 40; the ramp takes 20, and the
// second motor runs at 5. Here s is the speed scale and t the ramp tick in seconds.
BLDCCombinedRampMoveOpSeqDev::Ramp BLDCCombinedRampMoveOpSeqDev::computeRamp(std::vector<CombinedRampMotorJob>& jobs,
                                                                             double s, double t)
{
    TRACE_STREAM(crmDeviceScope, 1, PREFIX << "ramp computation:");
    Ramp ramp{};
    for (CombinedRampMotorJob& job : jobs)
    {
        job.Dist_Cnts = static_cast<int32_t>(std::llabs(static_cast<int64_t>(job.Pos_End_Cnts) - job.Pos_Start_Cnts));
        ramp.virtualDistance = std::max(ramp.virtualDistance, job.Dist_Cnts);
        TRACE_STREAM(crmDeviceScope, 2, job.paramsText());
    }
    // Without this the shares below would be divided by zero when every motor already stands at
    // its end. The ramp then still runs a default distance, so such a move can end in the usual
    // way.
    if (ramp.virtualDistance == 0)
        ramp.virtualDistance = DEFAULT_VIRTUAL_DISTANCE;
    // Starting at the largest double lets the first moving motor set the minimum. Motors with a
    // share of 0 contribute the same value and so put no limit on the ramp.
    ramp.vMin = DBL_MAX;
    ramp.aMin = DBL_MAX;
    for (CombinedRampMotorJob& job : jobs)
    {
        const double f = static_cast<double>(job.Dist_Cnts) / ramp.virtualDistance;
        job.VirtDistToRealDistScaleFactor = f;
        job.VirtSpeed_Max_CntsPerMs = f > 0 ? job.ActSpeed_Max_CntsPerMs / f : DBL_MAX;
        job.VirtAccel_CntsPerMsMs = f > 0 ? job.ActAcc_CntsPerMsMs / f : DBL_MAX;
        ramp.vMin = std::min(ramp.vMin, job.VirtSpeed_Max_CntsPerMs);
        ramp.aMin = std::min(ramp.aMin, job.VirtAccel_CntsPerMsMs);
    }
    // The starting value survives only if no motor has a distance to travel.
    if (ramp.vMin == DBL_MAX)
        ramp.vMin = DEFAULT_VIRTUAL_LIMIT;
    if (ramp.aMin == DBL_MAX)
        ramp.aMin = DEFAULT_VIRTUAL_LIMIT;

    // The speed value is a 64-bit count taken as 32 bits; a speed beyond the 64-bit range saturates
    // there instead of being an undefined conversion.
    const double speed = std::trunc(ramp.vMin * 1000.0 * t * s);
    // As a double this literal rounds to 2^63, one more than INT64_MAX, so the comparison with >=
    // already catches the first value the cast could not hold.
    constexpr double INT64_LIMIT = 9223372036854775807.0;
    const int64_t speed64 = speed >= INT64_LIMIT ? INT64_MAX : (speed <= -INT64_LIMIT ? INT64_MIN : static_cast<int64_t>(speed));
    ramp.speedValue = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(speed64)));
    // A ramp with speed 0 would not advance, and the move would wait for its end; 1 is the
    // smallest step. For comparison, 20 cnts/ms with a tick of 0.001 s and a scale of 0.5 gives 10
    // counts per tick.
    if (ramp.speedValue == 0)
        ramp.speedValue = 1;
    // Here k is the acceleration in counts per tick squared, and the divider is its reciprocal.
    // 0.1 cnts/ms^2 with a tick of 0.001 s and a scale of 1 gives k = 0.1 and a divider of 10. The
    // lower bound keeps a very small or zero acceleration from dividing by zero.
    const double k = std::max(ramp.aMin * 1000000.0 * t * t * s, 1.0 / MAX_DIVIDER);
    const double divider = std::clamp(1.0 / k, 1.0, static_cast<double>(MAX_DIVIDER));
    // The clamped value is positive, so adding 0.5 before cutting off rounds to the nearest whole
    // number: 9.6 becomes 10.
    ramp.divider = static_cast<int32_t>(divider + 0.5);

    // The rounded register values are converted back to cnts/ms and cnts/ms^2, so the values
    // stored in the jobs describe the ramp as programmed, not as requested.
    ramp.vAdjusted = ramp.speedValue / (t * 1000.0);
    ramp.aAdjusted = 1.0 / (ramp.divider * 1000000.0 * t * t);
    TRACE_STREAM(crmDeviceScope, 1,
                 "Common ramp params: virtDist_Cnts=" << ramp.virtualDistance << "cnts\n"
                 << " virtSpeed_Max_CntsPerMs_MotorMin=" << ramp.vMin << "cnts/ms, virtAccel_CntsPerMsMs_MotorMin="
                 << ramp.aMin << "cnts/ms^2\n"
                 << " virtSpeed_Max_CntsPerMs_MotorMin_adj=" << ramp.vAdjusted
                 << "cnts/ms, virtAccel_CntsPerMsMs_MotorMin_adj=" << ramp.aAdjusted << "cnts/ms^2");
    for (CombinedRampMotorJob& job : jobs)
    {
        job.AdaptedSpeed_MaxCntsPerMs = job.VirtDistToRealDistScaleFactor * ramp.vAdjusted;
        job.AdaptedAcc_CntsPerMsMs = job.VirtDistToRealDistScaleFactor * ramp.aAdjusted;
        TRACE_STREAM(crmDeviceScope, 2, job.rampText());
    }
    return ramp;
}

// The three values must be pushed in the order in which consume takes them out. The exchange
// reports a new move in one sample only, and naming this device as consumer brings the filled
// signal back to it.
void BLDCCombinedRampMoveOpSeqDev::fill(AcquisitionChannelSignal* signal)
{
    signal->push(newMoveFlag.exchange(false) ? 1 : 0);
    signal->push(static_cast<int32_t>(readRegister(registers.position)));
    signal->push(static_cast<int32_t>(readRegister(registers.control)));
    signal->setConsumer(this);
}

void BLDCCombinedRampMoveOpSeqDev::consume(AcquisitionChannelSignal* signal)
{
    const bool newMove = signal->next() != 0;
    const int32_t position = signal->next();
    const int32_t status = signal->next();
    monitorTick(newMove, position, status);
}

// Evaluates one sample. The ramp and the drives finish independently, so the move ends only when
// both terminated bits are set. Samples arriving without a move merely update position, status and
// progress.
void BLDCCombinedRampMoveOpSeqDev::monitorTick(bool newMove, int32_t position, int32_t status)
{
    previousRampStatus = rampStatus;
    rampPosition = position;
    rampStatus = status;
    if (newMove)
        monitorState |= MS::MOVE;
    if ((monitorState & MS::MOVE) != 0 && (monitorState & MS::TERMINATED) == 0)
    {
        ++elapsedTicks;
        // Reaching the end counts only if the sample before was already free of the hold.
        // Otherwise a position left over from an earlier ramp of equal length could pass for the
        // end of this one.
        if ((static_cast<uint32_t>(previousRampStatus) & RAMP_HOLD_13) == 0 && rampPosition == rampEnd)
            monitorState |= MS::CRM_TERMINATED;
        superviseDrives();
        // One failing drive ends the move for all. Both terminated bits are forced so that the
        // move is closed in this same tick, without waiting for the ramp or the remaining drives.
        if ((monitorState & MS::FAILURE) != 0)
        {
            monitorState |= MS::CRM_TERMINATED | MS::MOTORS_TERMINATED;
            shutDown();
        }
        if ((monitorState & MS::CRM_TERMINATED) != 0 && (monitorState & MS::MOTORS_TERMINATED) != 0)
        {
            // Set before endMove, because completeMove copies the monitor state into the action.
            // Afterwards both the current and the previous state are 0, so the comparison below
            // sees no change.
            monitorState |= MS::TERMINATED;
            endMove();
        }
    }
    if (monitorState != previousMonitorState)
    {
        TRACE_STREAM(crmMonitorScope, 1,
                     PREFIX << "ElapsedTicks=" << std::setw(5) << elapsedTicks << ": " << monitorStateText(monitorState));
    }
    previousMonitorState = monitorState;
    previousMonitorCompanion = monitorCompanion;
    // Keeps the progress calculation from dividing by zero.
    if (rampEnd == 0)
        rampEnd = 1;
    // A position outside the ramp (before the first ramp of the program) counts as no progress.
    const double tenths = std::trunc(static_cast<double>(rampPosition) * 10.0 / rampEnd + 0.5);
    // Progress is held in rounded tenths: position 250 of 1000 gives 2.5 + 0.5, cut to 3, and is
    // traced as 30%.
    progress = tenths > 0 ? static_cast<int32_t>(std::min(tenths, 1.0e9)) : 0;
    if (progress != previousProgress)
        TRACE_STREAM(crmDeviceScope, 1, PREFIX << progress * 10 << "% progress...");
    previousProgress = progress;
}

// Starts from the assumption that all drives have ended and arrived, and lets each drive withdraw
// it. Blocked and failure are rebuilt at every tick, whereas the ramp's own terminated bit is left
// alone. With an empty list both assumptions stand.
void BLDCCombinedRampMoveOpSeqDev::superviseDrives()
{
    monitorState |= MS::MOTORS_TERMINATED | MS::ARRIVED;
    monitorState &= ~(MS::BLOCKED | MS::FAILURE);
    for (const BLDCMotorDrive* drive : drives)
    {
        const uint32_t state = drive->getTransientMonitorState();
        // A drive without the MOVE bit takes no part in the verdict and so does not hold up the
        // end.
        if ((state & TM::MOVE) == 0)
            continue;
        // A drive still under way withdraws only the terminated bit and leaves ARRIVED set, so
        // ARRIVED alone does not prove that every motor is there. Blocked is noted only for a
        // drive that has both terminated and arrived.
        if ((state & TM::TERMINATED) == 0)
            monitorState &= ~MS::MOTORS_TERMINATED;
        else if ((state & TM::ARRIVED) == 0)
            monitorState &= ~MS::ARRIVED;
        else if ((state & (TM::BLOCKED_POS | TM::BLOCKED_CURR)) != 0)
            monitorState |= MS::BLOCKED;
        if ((state & DRIVE_FAILURES) != 0)
            monitorState |= MS::FAILURE;
    }
}

// Only tells the drives to abort; it neither answers the action nor releases anything. monitorTick
// and abortStart call endMove afterwards for that.
void BLDCCombinedRampMoveOpSeqDev::shutDown()
{
    for (BLDCMotorDrive* drive : drives)
        drive->abortMove();
}

// The results must be collected first, since completeMove reads the monitor states that the loop
// then clears. Drives are released from the device's own list, so they are given back even if no
// action is current.
void BLDCCombinedRampMoveOpSeqDev::endMove()
{
    if (BLDCCombinedRampMoveAction* action = currentMove())
        completeMove(*action);
    for (BLDCMotorDrive* drive : drives)
    {
        drive->clearTransientMonitorState();
        drive->release(this);
    }
    clearMoveData();
}

void BLDCCombinedRampMoveOpSeqDev::clearMoveData()
{
    drives.clear();
    monitorState = 0;
    monitorCompanion = 0;
    previousMonitorState = 0;
    previousMonitorCompanion = 0;
    elapsedTicks = 0;
    // Progress is zero or more, so -1 makes the next tick trace it in any case.
    previousProgress = -1;
}

// Gathers the final state of each motor into its job, derives one common reply, and writes the
// motors' own logs before the action is finished.
void BLDCCombinedRampMoveOpSeqDev::completeMove(A& action)
{
    int32_t flag = BLDCMotorDrive::BLDCMD_TM_RESFL_NONE;
    int32_t reply = OpSeqAction::RA_DONE;
    for (CombinedRampMotorJob& job : action.motorJobs)
    {
        const BLDCMotorDrive& drive = *job.drive;
        job.resultFlag = drive.transientMonitorResultFlag();
        job.EncoderVal = drive.getDrivePosition();
        job.resultCode = drive.resultCode();
        job.activeConfig = drive.getActiveTransientMonitorConfig();
        job.moveState = drive.getMoveState();
        job.transientMonitorState = drive.getTransientMonitorState();
        job.thermalState = drive.getThermalState();
        job.driveStatus = drive.getDriveStatus();
        TRACE_STREAM(crmDeviceScope, 2, job.moveResultText());
        // The larger number wins, so the numeric order of flags and codes decides which motor's
        // result speaks for the whole move.
        flag = std::max(flag, job.resultFlag);
        reply = std::max(reply, job.resultCode);
    }
    // A move whose drives were switched off without an error code was aborted, not done.
    if (reply == OpSeqAction::RA_DONE && flag == BLDCMotorDrive::BLDCMD_TM_RESFL_ABORTED)
        reply = OpSeqAction::RE_ABORTED;
    action.transientMonitorResultFlag = flag;
    action.monitorState = monitorState;
    action.monitorCompanion = monitorCompanion;
    // Set ahead of getResultText below; finishAction later sets the same value again.
    action.setReply(reply);

    std::string result;
    std::string counts;
    for (const CombinedRampMotorJob& job : action.motorJobs)
    {
        const BLDCMotorDrive::MoveState& m = job.moveState;
        result += jobPositions(job, m.StartPos, m.CurrPos, m.TargetPos, true) + "]";
        counts += " " + jobPositions(job, m.StartPos, m.CurrPos, m.TargetPos, false) + ",TMF='" +
                  BLDCMotorDrive::transientMonitorStateShortText(job.transientMonitorState) + "',CMF='" +
                  BLDCMotorDrive::driveStatusText(job.driveStatus) + "']";
    }
    result += std::string(",RF=") + BLDCMotorDrive::transientMonitorResultFlagName(flag);
    action.endRecord.text2 = result;
    TRACE_STREAM(crmDeviceScope, 1,
                 PREFIX << "move done: UMID=" << action.umid << ": " << action.getJobName() << " " << result << counts);
    const std::string jobResult = action.getResultText();
    for (const CombinedRampMotorJob& job : action.motorJobs)
    {
        // Each motor's record carries both the common result and its own. The last argument
        // follows the reply of the whole move, so it is also true for a motor that arrived while
        // another one failed.
        job.device->dataMoveLog(BLDCMotorOpSeqDev::MoveRecord{action.umid, action.getJobName(), jobResult,
                                                             BLDCMotorDrive::resultText(job.resultCode),
                                                             job.transientMonitorState, job.moveState,
                                                             job.driveStatus, job.thermalState},
                                reply != OpSeqAction::RA_DONE);
    }
    finishAction(reply, 0);
}

// Completes and logs the end record before handing over to the base class, as the action has to be
// current for that. Refused actions pass through here too: they leave a FAIL record without a
// start record, because the latter is written only in startRamp.
void BLDCCombinedRampMoveOpSeqDev::finishAction(int32_t result, uint32_t channel)
{
    if (BLDCCombinedRampMoveAction* action = currentMove())
    {
        action->setReply(result);
        TRACE_STREAM(crmDeviceScope, 1,
                     PREFIX << "Finished: UMID=" << action->umid << ": " << action->getJobName()
                            << ", Reply=" << result);
        if (result != OpSeqAction::RA_DONE)
            action->endRecord.kind = BLDCLogRecord::KIND_FAIL;
        action->endRecord.text4 = action->getResultText();
        logRecord(action->endRecord);
    }
    OpSeqDeviceGeneric::finishAction(result, channel);
}

void BLDCCombinedRampMoveOpSeqDev::abortStart()
{
    OpSeqDeviceGeneric::abortStart();
    // The drive list is set from the ramp's start to the move's end.
    if (isIdle(0) || drives.empty())
        return;
    // Aborting first lets endMove read the drives' states after the switch-off; an aborted flag
    // without an error code then turns into RE_ABORTED.
    shutDown();
    endMove();
}
