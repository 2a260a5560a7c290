/*
 * Runs stepper axes as action devices: doAction carries out a job, short jobs finish at once, and
 * a move stays open until a sampled status ends it. Samples travel in an AcquisitionChannelSignal:
 * fill packs status, encoder and steps, and consume unpacks them in the same order and calls
 * movementDone when the status is below ST_IDLE. movementDone turns the status into a result and
 * flags, sets the current left on the motor and finishes the action. A registry under one mutex
 * finds a device by block and motor id; the constructor enters the device and the destructor takes
 * it out.
 */
#include "OLStepperMotorOpSeqDev.h"

#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "Mutex.h"
#include "OLStepperMotorAction.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "Trace.h"

#include <map>

namespace
{
TraceScope doActionScope("OLStepperMotorDeviceDoAction");
TraceScope movementDoneScope("OLStepperMotorDeviceMovementDone");

using MotorMap = std::map<int32_t, OLStepperMotorOpSeqDev*>;

// The motors and the stepper host process of every block.
struct MotorRegistry
{
    // Covers both maps. The functions here lock it before they touch either map and hold it until
    // they return.
    Mutex mutex;
    // Keyed by block, then by motor id. The pointers are not owned.
    BlockMap<MotorMap> motors GUARDED_BY(mutex);
    BlockMap<int32_t> hosts GUARDED_BY(mutex);
};

// The registry is created on first use and not deleted, so a device destroyed during program exit
// still finds a live mutex and live maps.
MotorRegistry& registry()
{
    static MotorRegistry* theRegistry = new MotorRegistry;
    return *theRegistry;
}

// The device of the motor in the calling block; panics (for module code) only when asked to.
OLStepperMotorOpSeqDev* lookup(int32_t motorId, bool panics)
{
    MotorRegistry& motors = registry();
    MutexLock lock(motors.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    // A missing block and a missing id differ only in the panic text. Without a panic both give
    // nullptr, so such callers must test the result.
    if (!motors.motors.Contains(block))
    {
        if (panics)
            PANIC("Block not found");
        return nullptr;
    }
    const MotorMap& map = motors.motors.Get(block);
    const auto found = map.find(motorId);
    if (found == map.end())
    {
        if (panics)
            PANIC("Unknown motorId");
        return nullptr;
    }
    return found->second;
}

// Both ends count as blocked: 1 and 9999 do, 0 and 10000 do not.
bool isBlocked(int32_t status) { return status >= 1 && status <= 9999; }
}  // namespace

OLStepperMotorOpSeqDev::OLStepperMotorOpSeqDev(const OLStepperMotorConfig& c)
    : OpSeqDeviceGeneric(false, 1, c.name, true, false), mDefSpeedCnts(c.defSpeedCnts), mDefCurrent(c.defCurrent),
      mDefHoldCurr(c.defHoldCurr), mDefAccel(c.defAccel), motorId(c.motorId),
      drive(c.name, c.baseAddress, c.controlOffset, c.pos32, c.stepOffset, c.encoderOffset, c.targetOffset,
            c.decelOffset, c.maxSpeedOffset, c.startSpeedOffset, c.accelOffset, c.modeOffset, c.accelDivOffset,
            c.statusOffset, c.blockLimitOffset, c.regs32, c.furtherOffset1, c.currentOffset, c.ignored,
            c.furtherOffset2, c.moveControl, c.minSpeed, c.maxSpeed, c.stepsPerCount, c.invertDirection != 0,
            c.speedScale, c.slowApproachSteps, c.accelSpeedDiv, c.range)
{
    MotorRegistry& motors = registry();
    MutexLock lock(motors.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!motors.motors.Contains(block))
        motors.motors.Insert(block, MotorMap());
    // Contains is asked again, so a block that got no entry leaves the device unregistered instead
    // of reaching Get. A second device with the same id in the same block replaces the first one
    // in the map.
    if (motors.motors.Contains(block))
        motors.motors.Get(block)[motorId] = this;
}

OLStepperMotorOpSeqDev::~OLStepperMotorOpSeqDev()
{
    MotorRegistry& motors = registry();
    MutexLock lock(motors.mutex);
    // Walks the slots instead of asking for the current block, so the device is also found when it
    // is destroyed from another block.
    for (int index = 0; index < BlockMap<MotorMap>::SLOT_COUNT; ++index)
    {
        auto& slot = motors.motors.SlotAt(index);
        const auto found = slot.value.find(motorId);
        // The entry must point to this device. If a later device took over the id, the destructor
        // of the older one has to leave that entry alone.
        if (slot.block == BlockMap<MotorMap>::FREE_BLOCK || found == slot.value.end() || found->second != this)
            continue;
        slot.value.erase(found);
        if (slot.value.empty())
        {
            motors.motors.Remove(slot.block);
            if (motors.hosts.Contains(slot.block))
                motors.hosts.Remove(slot.block);
        }
        return;
    }
}

// For ids that must exist: an unknown one panics. Ids that may be wrong belong in lookupMotor.
OLStepperMotorOpSeqDev* OLStepperMotorOpSeqDev::findMotor(int32_t motorId) { return lookup(motorId, true); }

OLStepperMotorOpSeqDev* OLStepperMotorOpSeqDev::lookupMotor(int32_t motorId) { return lookup(motorId, false); }

std::string OLStepperMotorOpSeqDev::motorName(int32_t motorId)
{
    OLStepperMotorOpSeqDev* device = lookupMotor(motorId);
    return device == nullptr ? "UNKNOWN MOTOR" : device->getName();
}

// Lists the calling block only, in ascending motor id because std::map is ordered; a block without
// motors gives an empty list.
std::vector<std::string> OLStepperMotorOpSeqDev::listMotors()
{
    MotorRegistry& motors = registry();
    MutexLock lock(motors.mutex);
    std::vector<std::string> lines;
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!motors.motors.Contains(block))
        return lines;
    for (const auto& [id, device] : motors.motors.Get(block))
        lines.push_back(std::to_string(id) + " : " + device->getName());
    return lines;
}

// The first pid registered for a block stays; a further call while the entry exists changes
// nothing.
void OLStepperMotorOpSeqDev::registerHostProcess(int32_t pid)
{
    MotorRegistry& motors = registry();
    MutexLock lock(motors.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!motors.hosts.Contains(block))
        motors.hosts.Insert(block, pid);
}

// Needs an earlier registerHostProcess call in the same block, otherwise it panics.
int32_t OLStepperMotorOpSeqDev::hostProcess()
{
    MotorRegistry& motors = registry();
    MutexLock lock(motors.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!motors.hosts.Contains(block))
    {
        PANIC("Block not found");
        return -1;
    }
    return motors.hosts.Get(block);
}

// What is set up here under the device's name is released again in deinitPhase5.
void OLStepperMotorOpSeqDev::initPhase2(InitSignal*) { drive.setupEncoderDiag(getName()); }

void OLStepperMotorOpSeqDev::deinitPhase5(DeInitSignal*) { drive.releaseEncoderDiag(); }

// Stops a running move, but only if its job is one of the two abortable ones. The action is not
// finished here: that happens when consume next sees a status below ST_IDLE and calls
// movementDone.
void OLStepperMotorOpSeqDev::abortStart()
{
    OpSeqDeviceGeneric::abortStart();
    auto* action = signalCast<OLStepperMotorAction>(isIdle(0) ? nullptr : getCurrentAction(0));
    if (action == nullptr || (action->job != OLStepperMotorAction::MOVE_RELATIVE_ABORTABLE &&
                              action->job != OLStepperMotorAction::MOVE_ABSOLUTE_ABORTABLE))
        return;
    // Set before the drive is told to stop, so that the end of the move is already reported as an
    // abort however soon it is noticed.
    abortRequested = true;
    drive.modifyControl(OLStepperMotorDrive::CTRL_RUN, 0);
}

void OLStepperMotorOpSeqDev::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<OLStepperMotorAction>(getCurrentAction(channel));
    if (action == nullptr || getState(channel) != 0)
        return;
    action->status = OLStepperEncDrive::ST_IDLE;
    // -1 stands for the device default. The defaults are atomics because the shell commands can
    // change them while actions run. These two values serve the test jobs; executeMove works out
    // its own.
    const int32_t speed = action->speed == -1 ? mDefSpeedCnts.load() : action->speed;
    const int32_t current = action->current == -1 ? mDefCurrent.load() : action->current;
    using A = OLStepperMotorAction;
    switch (action->job)
    {
    case A::MOVE_RELATIVE:
    case A::MOVE_ABSOLUTE:
    case A::MOVE_RELATIVE_ABORTABLE:
    case A::MOVE_ABSOLUTE_ABORTABLE:
        // A move returns without finishAction, so the channel stays busy until movementDone. The
        // jobs that leave the switch by break are done at once.
        executeMove(action);
        return;
    case A::SET_ENCODER:
        drive.writeEncoder(action->value);
        break;
    case A::READ_ENCODER:
        action->encoder = drive.readEncoder();
        action->steps = drive.readSteps();
        break;
    case A::POWER_OFF:
        drive.modifyControl(OLStepperMotorDrive::CTRL_RUN | OLStepperMotorDrive::CTRL_ENABLE, 0);
        drive.writeCurrent(0);
        break;
    case A::ENC_DIAG_ON:
    case A::ENC_DIAG_OFF:
        drive.setEncoderDiag(action->job == A::ENC_DIAG_ON);
        break;
    case A::TEST_FWD:
    case A::MOVE_FWD_CONTINUOUSLY:
        drive.testMove(1, speed, current, mDefAccel.load());
        break;
    case A::TEST_REV:
    case A::MOVE_REV_CONTINUOUSLY:
        drive.testMove(-1, speed, current, mDefAccel.load());
        break;
    case A::TEST_STOP:
    case A::MOVE_STOP:
        drive.testMove(0, 0, 0, 0);
        break;
    case A::RESET_ENC_INDEX_SEEN:
        drive.resetIndexSeen();
        break;
    default:
        // A job this device does not know would keep the channel busy for good.
        TRACE_STREAM(doActionScope, 1, "Motor " << getName() << " unknown job " << action->job);
        finishAction(OpSeqAction::RE_ABORTED, channel);
        return;
    }
    finishAction(OpSeqAction::RA_DONE, channel);
}

void OLStepperMotorOpSeqDev::executeMove(OLStepperMotorAction* action)
{
    // An abort left over from an earlier move would otherwise turn the end of this one into
    // ST_MOVEMENT_ABORTED.
    abortRequested = false;
    moveStartSteps = drive.readSteps();
    const int32_t act = drive.readEncoder();
    const bool absolute = action->job == OLStepperMotorAction::MOVE_ABSOLUTE ||
                          action->job == OLStepperMotorAction::MOVE_ABSOLUTE_ABORTABLE;
    // Relative moves count from the encoder reading, not from the motor steps. With the encoder at
    // 100, a value of 50 gives target 150 when relative and 50 when absolute.
    const int32_t target = absolute ? action->value : action->value + act;
    // Taken before the branch below, since movementDone computes the move time from it on both
    // paths.
    moveStartTime = OSUtil::GetMsTicks();
    // With no distance to go the drive is not started, so no sample would report an end; the
    // action is therefore finished directly as arrived.
    if (target == act)
    {
        drive.writeCurrent(action->holdCurrent == -1 ? mDefHoldCurr.load() : action->holdCurrent);
        TRACE_STREAM(doActionScope, 1,
                     "Motor " << getName() << " strt: " << action->getJobName() << " act: " << act << " trg == act");
        movementDone(OLStepperEncDrive::ST_ARRIVED_TRGT_CNT);
        return;
    }
    TRACE_STREAM(doActionScope, 1,
                 "Motor " << getName() << " strt: " << action->getJobName() << " " << act << " -> " << target);
    // Each -1 is replaced by the default in force now, so a later change of speed, current or
    // acceleration applies from the next move on.
    drive.startMove(target, action->speed == -1 ? mDefSpeedCnts.load() : action->speed,
                    action->current == -1 ? mDefCurrent.load() : action->current,
                    action->accel == -1 ? mDefAccel.load() : action->accel, action->expectBlock, action->extStop,
                    action->getMoveControl(), action->minSpeed, action->accelSpeedDiv, action->direction);
}

void OLStepperMotorOpSeqDev::receiveSignal(SigBase* signal)
{
    if (auto* channelSignal = signalCast<AcquisitionChannelSignal>(signal))
    {
        // The return keeps a collected channel signal from also reaching the base class.
        AcquisitionController::instance()->collectChannelSignal(channelSignal);
        return;
    }
    OpSeqDeviceGeneric::receiveSignal(signal);
}

// Takes one sample of the move. The four values carry no labels, so the order of the pushes is the
// contract with consume and both must change together.
void OLStepperMotorOpSeqDev::fill(AcquisitionChannelSignal* signal)
{
    int32_t enc = 0;
    int32_t steps = 0;
    int32_t reported = 0;
    const int32_t status = drive.evaluateMove(enc, steps, reported);
    signal->push(status);
    signal->push(enc);
    signal->push(steps);
    signal->push(reported);
    // The destination process hands the signal to a device, which gives it back to the controller.
    signal->setConsumer(this);
}

void OLStepperMotorOpSeqDev::consume(AcquisitionChannelSignal* signal)
{
    lastMovementStatus = signal->next();
    lastEncoder.store(signal->next());
    lastSteps.store(signal->next());
    lastEvaluationStatus = signal->next();
    // A status of ST_IDLE or above leaves the action open, and the next sample decides again.
    if (lastMovementStatus < OLStepperEncDrive::ST_IDLE)
        movementDone(lastMovementStatus);
}

// Closes the current action with the given status. It is reached from consume and, for a move
// without distance, straight from executeMove.
void OLStepperMotorOpSeqDev::movementDone(int32_t status)
{
    // An abort request outranks whatever status the drive reported.
    if (abortRequested)
        status = OLStepperEncDrive::ST_MOVEMENT_ABORTED;
    // Without a current action there is nothing to finish, so a status that arrives while the
    // channel is idle is dropped here.
    auto* action = signalCast<OLStepperMotorAction>(isIdle(0) ? nullptr : getCurrentAction(0));
    if (action == nullptr)
        return;
    using A = OLStepperMotorAction;
    action->status = status;
    action->resultFlags = 0;
    action->encoder = lastEncoder.load();
    action->steps = lastSteps.load();
    action->evaluationStatus = lastEvaluationStatus;
    action->statusRegister = static_cast<int32_t>(drive.readStatus());
    // Positions are compared through CyclicInt and its DistanceTo instead of by plain subtraction.
    const CyclicInt start = drive.position(moveStartSteps);
    action->startPosition = start.Value();
    action->targetDistance = drive.position(drive.getStartPos()).DistanceTo(drive.getTargetPos());
    action->movedDistance = start.DistanceTo(lastSteps.load());
    // Stays RA_DONE, without flags, for a status outside the ranges tested below, such as 0 or
    // 20000.
    int32_t result = OpSeqAction::RA_DONE;
    if (status == OLStepperEncDrive::ST_MOVEMENT_ABORTED)
    {
        // An abort does not set RES_FL_ERROR, so the motor still gets its hold current below.
        action->resultFlags |= A::RES_FL_ABORTED_EXT;
        result = A::RE_MOVE_ABORTED;
    }
    else if (isBlocked(status))
    {
        // Being blocked is a success if the action expects it. Status 500 with expectBlock gives
        // RA_DONE; without it the result is RE_UNEXPECTED_BLOCKED and the error flag is set.
        action->resultFlags |= A::RES_FL_BLOCKED;
        if (!action->expectBlock)
        {
            result = A::RE_UNEXPECTED_BLOCKED;
            action->resultFlags |= A::RES_FL_ERROR;
        }
    }
    else if (status >= 10000 && status <= 19999)
    {
        // The reverse case: status 12000 means the target was reached, which is an error if the
        // move should have run into a block.
        action->resultFlags |= A::RES_FL_ARRIVED;
        if (action->expectBlock)
        {
            result = A::RE_EXPECTED_BLOCKED_FAILED;
            action->resultFlags |= A::RES_FL_ERROR;
        }
    }
    else if (status >= -10000 && status <= -1)
    {
        result = A::RE_MOTOR_DRV_ERROR;
        action->resultFlags |= A::RES_FL_ERROR;
    }
    const bool error = (action->resultFlags & A::RES_FL_ERROR) != 0;
    // After an error the current goes to 0, otherwise to the hold current. The default is read at
    // this moment, so a change made during the move still counts.
    drive.writeCurrent(error ? 0 : (action->holdCurrent == -1 ? mDefHoldCurr.load() : action->holdCurrent));
    action->moveTime = static_cast<int32_t>(OSUtil::GetMsTicks() - moveStartTime);
    TRACE_STREAM(movementDoneScope, 1,
                 "Motor " << getName() << " done: " << action->getJobName() << " pos:" << lastEncoder.load()
                          << (isBlocked(status) ? " blocked - state: " : " notBlocked - state: ") << status
                          << " (move time=" << action->moveTime << "ms)");
    // Comes last, because the fields of the action must be filled before its result is passed on.
    finishAction(result, 0);
}
