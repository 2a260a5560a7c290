/*
 * Drives a move given in encoder counts on a motor that runs in steps. prepare converts position,
 * target, speeds and overrun allowance with the drive's ratio, plans the ramp, loads the registers
 * and writes the control bits last. evaluate then reads the positions and control word and derives
 * one status from them and from the step target, direction and limits that prepare kept. It uses
 * the drive stored by prepare, so prepare has to come first.
 */
#include "OLStepperEncMoveControl.h"

#include "OLStepperEncDrive.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope setupMoveScope("OLStepperMotorDriveSetupMove");

constexpr CyclicInt UNBOUNDED(INT32_MIN, INT32_MAX);

const char* directionText(int32_t direction)
{
    switch (direction)
    {
    case 2: return "AUTO";
    case 1: return "CW";
    case -1: return "CCW";
    default: return "";
    }
}
}

using D = OLStepperMotorDrive;

OLStepperEncMoveControl::OLStepperEncMoveControl(bool blockDetection, int32_t blockLimit,
                                                 uint32_t allowedOverrunCounts)
    : OLStepperEncMoveControl(Settings{UNBOUNDED, UNBOUNDED, blockDetection, blockLimit, allowedOverrunCounts})
{
}

OLStepperEncMoveControl::OLStepperEncMoveControl(const Settings& settings)
    : blockDetection(settings.blockDetection), actualEnc(settings.encoderRange), actualSteps(settings.stepRange),
      targetSteps(settings.stepRange), encoderRange(settings.encoderRange), stepRange(settings.stepRange),
      blockLimit(settings.blockLimit), allowedOverrunCounts(settings.allowedOverrunCounts)
{
}

void OLStepperEncMoveControl::prepare(OLStepperEncDrive* d, int32_t target, int32_t speed, int32_t current,
                                      int32_t accel, bool moveExpectBlock, bool moveExtStop, int32_t minSpeed,
                                      int32_t accelSpeedDiv, int32_t direction)
{
    expectBlock = moveExpectBlock;
    drive = d;
    extStop = moveExtStop;
    const Rational ratio = drive->getStepsPerCount();
    // The cast cuts off the fraction: at 2.5 steps per count, 3 allowed counts give 7 steps.
    allowedOverrunSteps = static_cast<int32_t>(ratio.ToDouble() * static_cast<double>(allowedOverrunCounts));
    // The run bit is cleared before the encoder is read and the registers are rewritten.
    drive->modifyControl(D::CTRL_RUN, 0);

    CyclicInt targetEnc = encoderRange;
    targetEnc = target;
    actualEnc = drive->readEncoder();
    actualSteps = (ratio * actualEnc.Value()).Round();
    targetSteps = (ratio * targetEnc.Value()).Round();
    // Capped while still in counts, because the drive's limit is in counts; the conversion to
    // steps follows in the setupRamp call.
    speed = std::min(speed, drive->getMaxSpeedCnts());
    // -1 is passed on unconverted; a ratio of 3 would turn it into -3, which setupRamp would
    // receive as a different value.
    if (minSpeed != -1)
        minSpeed = (ratio * minSpeed).Round();
    // The returned direction, not the requested one, decides the control bits and the overrun
    // test.
    const int32_t planned = drive->setupRamp(actualSteps, targetSteps, direction, (ratio * speed).Round(),
                                             (ratio * accel).Round(), minSpeed, accelSpeedDiv);
    plannedDirection.store(planned);

    // Loading the step counter from the encoder gives both the same starting point. The target
    // register takes counts, while the drive's start and target positions are kept in steps.
    drive->writeSteps(actualSteps.Value());
    drive->writeTarget(targetEnc.Value());
    drive->writeCurrent(current);
    drive->writeBlockLimit(blockLimit);
    drive->setStartPos(actualSteps.Value());
    drive->setTargetPos(targetSteps.Value());
    drive->writeStatus(0x2000);

    // Block detection and external stop are in the clear mask too, so a bit left by an earlier
    // move does not carry over.
    uint32_t clearBits = D::CTRL_BLOCK_DETECT | D::CTRL_EXT_STOP;
    uint32_t setBits = D::CTRL_TARGET_MOVE | (blockLimit != 0 && blockDetection ? D::CTRL_BLOCK_DETECT : 0) |
                       (extStop ? D::CTRL_EXT_STOP : 0);
    if (planned == D::DIR_AUTO)
    {
        setBits |= D::CTRL_AUTO_DIR;
    }
    else
    {
        // Reverse is expressed by a cleared forward bit.
        clearBits |= D::CTRL_AUTO_DIR | D::CTRL_FORWARD;
        setBits |= planned == D::DIR_FORWARD ? D::CTRL_FORWARD : 0;
    }
    drive->modifyControl(clearBits, setBits);
    TRACE_STREAM(setupMoveScope, 1,
                 "moving drive: " << drive->getName() << "\n\tCounts: \t" << actualEnc.Value() << " -> "
                                  << targetEnc.Value() << " = " << actualEnc.DistanceTo(targetEnc.Value()) << " - ("
                                  << directionText(planned) << ", ctrl=0x" << std::hex << drive->readControl()
                                  << "h, MaxTrgtOverrun=" << std::dec << allowedOverrunSteps << ")");
}

int32_t OLStepperEncMoveControl::evaluate(int32_t& enc, int32_t& steps, int32_t& status)
{
    CyclicInt encNow = encoderRange;
    encNow = drive->readEncoder();
    CyclicInt stepsNow = stepRange;
    stepsNow = drive->readSteps();
    enc = encNow.Value();
    steps = stepsNow.Value();

    const int32_t planned = plannedDirection.load();
    const int32_t target = targetSteps.Value();
    // With 7 steps allowed, a forward distance of -7 still passes and -8 is an overrun; in reverse
    // the limit is +7. An AUTO move matches neither test.
    const bool overrun =
        (planned == D::DIR_FORWARD && stepsNow.DirectedDistanceTo(target, false) < -allowedOverrunSteps) ||
        (planned == D::DIR_REVERSE && stepsNow.DirectedDistanceTo(target, true) > allowedOverrunSteps);
    const uint32_t control = drive->readControl();
    if (overrun)
    {
        // Overrun is tested before the run bit, so a motor still running past its target is
        // stopped. The diagnosis is sampled before the drive is disabled.
        drive->sampleEncoderDiag();
        drive->modifyControl(D::CTRL_RUN | D::CTRL_ENABLE, 0);
        status = OLStepperEncDrive::ST_ERROR_STEP_EXCEED_TRGT;
    }
    else if ((control & D::CTRL_RUN) != 0)
    {
        status = OLStepperEncDrive::ST_MOVING;
    }
    else if ((control & D::CTRL_EXT_STOP) == 0 && extStop)
    {
        // prepare set this bit for the move; finding it cleared once the motor has stopped marks
        // the external stop.
        drive->sampleEncoderDiag();
        status = OLStepperEncDrive::ST_ARRIVED_EXT_STOP;
    }
    else
    {
        drive->sampleEncoderDiag();
        // With a limit of 0 a finished run is an arrival. With a limit, the detection bit must
        // still be set; a cleared bit is reported as a block stop.
        status = (control & D::CTRL_BLOCK_DETECT) != 0 || blockLimit == 0
                     ? OLStepperEncDrive::ST_ARRIVED_TRGT_CNT
                     : OLStepperEncDrive::ST_BLOCKED_FPGA_BLOCK_LIMIT;
    }
    return status;
}
