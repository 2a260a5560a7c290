#include "OLStepperMotorDrive.h"

#include "Console.h"
#include "FPGADriver.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
TraceScope moveToScope("OLStepperMotorDriveMoveTo");
TraceScope setupRampScope("OLStepperMotorDriveSetupRamp");
// Registered for the debug shell's scope list; no line is traced under them.
TraceScope calculateRampScope("OLStepperMotorDriveCalculateRamp");
TraceScope stepRegScope("OLStepperMotorDriverStepReg");

uint32_t registerAddress(uint32_t base, int32_t offset)
{
    return offset == -1 ? 0xFFFFFFFFu : base + static_cast<uint32_t>(offset);
}

// x + 0.5, truncated.
int64_t roundHalfUp(double x)
{
    return static_cast<int64_t>(x + 0.5);
}
}

OLStepperMotorDrive::OLStepperMotorDrive(const char* name, uint32_t baseAddress, int32_t controlOffset, bool pos32,
                                         int32_t stepOffset, int32_t encoderOffset, int32_t targetOffset,
                                         int32_t decelOffset, int32_t maxSpeedOffset, int32_t startSpeedOffset,
                                         int32_t accelOffset, int32_t modeOffset, int32_t accelDivOffset,
                                         int32_t statusOffset, int32_t blockLimitOffset, bool regs32,
                                         int32_t /*furtherOffset1*/, int32_t currentOffset, int32_t /*ignored*/,
                                         int32_t /*furtherOffset2*/, int32_t minSpeed, int32_t maxSpeed,
                                         bool invertDirection, double speedScale, int32_t slowApproachSteps,
                                         int32_t accelSpeedDiv, CyclicInt range)
    : name(name), mMaxSpeedCnts(maxSpeed), mMinSpeedCnts(minSpeed), mAccelSpeedDiv(accelSpeedDiv),
      mSlowApproachSteps(slowApproachSteps), controlAddress(registerAddress(baseAddress, controlOffset)),
      mPos32(pos32), stepAddress(registerAddress(baseAddress, stepOffset)),
      encoderAddress(registerAddress(baseAddress, encoderOffset)),
      targetAddress(registerAddress(baseAddress, targetOffset)),
      decelAddress(registerAddress(baseAddress, decelOffset)),
      maxSpeedAddress(registerAddress(baseAddress, maxSpeedOffset)),
      startSpeedAddress(registerAddress(baseAddress, startSpeedOffset)),
      accelAddress(registerAddress(baseAddress, accelOffset)), modeAddress(registerAddress(baseAddress, modeOffset)),
      accelDivAddress(registerAddress(baseAddress, accelDivOffset)),
      statusAddress(registerAddress(baseAddress, statusOffset)),
      blockLimitAddress(registerAddress(baseAddress, blockLimitOffset)),
      currentAddress(registerAddress(baseAddress, currentOffset)), mRegs32(regs32), fpga(*FPGADriver::instance()),
      mSpeedScale(speedScale), range(range)
{
    modifyControl(CTRL_AUTO_DIR | CTRL_RUN | CTRL_ENABLE | CTRL_INVERT,
                  CTRL_BIT13 | (invertDirection ? CTRL_INVERT : 0));
    consolePrintf("EncVal: %d , Base Address: %d , Name: %s \n", static_cast<int32_t>(encoderAddress),
                  static_cast<int32_t>(baseAddress), name);
}

OLStepperMotorDrive::~OLStepperMotorDrive() = default;

CyclicInt OLStepperMotorDrive::position(int32_t v) const
{
    CyclicInt p = range;
    p = v;
    return p;
}

uint32_t OLStepperMotorDrive::readControl() const
{
    return fpga.GetRegister32(controlAddress);
}

void OLStepperMotorDrive::writeControl(uint32_t value)
{
    fpga.SetRegister32(controlAddress, value);
}

void OLStepperMotorDrive::modifyControl(uint32_t clearBits, uint32_t setBits)
{
    fpga.ModifyRegister32(controlAddress, clearBits, setBits);
}

int32_t OLStepperMotorDrive::readPosition(uint32_t address) const
{
    return mPos32 ? static_cast<int32_t>(fpga.GetRegister32(address)) : fpga.GetRegister16Signed(address);
}

void OLStepperMotorDrive::writePosition(uint32_t address, int32_t value)
{
    if (positionsWide())
        fpga.SetRegister32(address, static_cast<uint32_t>(value));
    else
        fpga.SetRegister(address, static_cast<uint16_t>(value));
}

uint32_t OLStepperMotorDrive::readOther(uint32_t address) const
{
    return mRegs32 ? fpga.GetRegister32(address) : fpga.GetRegister16(address);
}

void OLStepperMotorDrive::writeOther(uint32_t address, uint32_t value)
{
    if (mRegs32)
        fpga.SetRegister32(address, value);
    else
        fpga.SetRegister(address, static_cast<uint16_t>(value));
}

int32_t OLStepperMotorDrive::readSteps() const
{
    return readPosition(stepAddress);
}

void OLStepperMotorDrive::writeSteps(int32_t steps)
{
    writePosition(stepAddress, steps);
}

int32_t OLStepperMotorDrive::readEncoder() const
{
    return hasEncoder() ? readPosition(encoderAddress) : readSteps();
}

void OLStepperMotorDrive::writeEncoder(int32_t counts)
{
    writePosition(hasEncoder() ? encoderAddress : stepAddress, counts);
}

int32_t OLStepperMotorDrive::readTarget() const
{
    return readPosition(targetAddress);
}

void OLStepperMotorDrive::writeTarget(int32_t target)
{
    writePosition(targetAddress, target);
}

int32_t OLStepperMotorDrive::readDecelPoint() const
{
    return readPosition(decelAddress);
}

void OLStepperMotorDrive::writeDecelPoint(int32_t point)
{
    writePosition(decelAddress, point);
}

uint32_t OLStepperMotorDrive::readMaxSpeed() const
{
    return readOther(maxSpeedAddress);
}

void OLStepperMotorDrive::writeMaxSpeed(uint32_t value)
{
    writeOther(maxSpeedAddress, value);
}

uint32_t OLStepperMotorDrive::readStartSpeed() const
{
    return readOther(startSpeedAddress);
}

void OLStepperMotorDrive::writeStartSpeed(uint32_t value)
{
    writeOther(startSpeedAddress, value);
}

int32_t OLStepperMotorDrive::readAccel() const
{
    return mRegs32 ? static_cast<int32_t>(fpga.GetRegister32(accelAddress)) : fpga.GetRegister16Signed(accelAddress);
}

void OLStepperMotorDrive::writeAccel(int32_t value)
{
    writeOther(accelAddress, static_cast<uint32_t>(value));
}

int32_t OLStepperMotorDrive::readAccelDiv() const
{
    return mRegs32 ? static_cast<int32_t>(fpga.GetRegister32(accelDivAddress))
                   : fpga.GetRegister16Signed(accelDivAddress);
}

void OLStepperMotorDrive::writeAccelDiv(int32_t value)
{
    writeOther(accelDivAddress, static_cast<uint32_t>(value));
}

int32_t OLStepperMotorDrive::readCurrent() const
{
    return mRegs32 ? static_cast<int32_t>(fpga.GetRegister32(currentAddress)) : fpga.GetRegister16(modeAddress) & 0xFF;
}

void OLStepperMotorDrive::writeCurrent(int32_t current)
{
    if (mRegs32)
    {
        fpga.SetRegister32(currentAddress, static_cast<uint32_t>(current));
        return;
    }
    const uint16_t mode = fpga.GetRegister16(modeAddress);
    fpga.SetRegister(modeAddress, static_cast<uint16_t>((mode & 0xFF00) | (current & 0xFF)));
}

uint32_t OLStepperMotorDrive::readStatus() const
{
    return hasStatus() ? readOther(statusAddress) : 0;
}

void OLStepperMotorDrive::writeStatus(uint32_t value)
{
    if (hasStatus())
        writeOther(statusAddress, value);
}

void OLStepperMotorDrive::writeBlockLimit(int32_t limit)
{
    if (blockLimitAddress != ABSENT)
        writeOther(blockLimitAddress, static_cast<uint32_t>(limit));
}

void OLStepperMotorDrive::modifyStatus(uint32_t clearBits, uint32_t setBits)
{
    if (hasStatus())
        (void)fpga.ModifyRegister32(statusAddress, clearBits, setBits);
}

void OLStepperMotorDrive::resetIndexSeen()
{
    modifyStatus(INDEX_SEEN, 0);
}

int32_t OLStepperMotorDrive::speedValue(int32_t speed) const
{
    const int64_t value = roundHalfUp(speed / mSpeedScale);
    return value < 1 ? 1 : static_cast<int32_t>(value);
}

int32_t OLStepperMotorDrive::setupRamp(CyclicInt from, CyclicInt to, int32_t direction, int32_t maxSpeed,
                                       int32_t accel, int32_t minSpeed, int32_t accelSpeedDiv)
{
    const int32_t shortDistance = from.DistanceTo(to.Value());
    int64_t distance;
    int32_t planned = direction;
    if (direction == DIR_AUTO)
        distance = std::llabs(int64_t{shortDistance});
    else if (direction == DIR_FORWARD)
        distance = from.DirectedDistanceTo(to.Value(), false);
    else
        distance = from.DirectedDistanceTo(to.Value(), true);
    const int64_t length = std::llabs(distance);

    const int32_t maxSpeedLimit = mMaxSpeedCnts.load();
    int32_t start = speedValue(std::min(minSpeed < 0 ? mMinSpeedCnts.load() : minSpeed, maxSpeedLimit));
    const int32_t topLimit = speedValue(std::min(maxSpeed, maxSpeedLimit));
    int32_t accelValue = static_cast<int32_t>(roundHalfUp(accel / mSpeedScale));
    start = std::min(start, topLimit);
    if (accelSpeedDiv == DEFAULT_ACCEL_SPEED_DIV)
        accelSpeedDiv = mAccelSpeedDiv.load();

    if (length < 20)
    {
        planned = DIR_AUTO;
        accelValue = 0;
        TRACE_STREAM(setupRampScope, 1,
                     "setupRamp: short move (" << distance << "steps) -> disable acceleration and direction=AUTO");
    }

    const double factor = std::ldexp(1.0, accelSpeedDiv);
    int32_t top = start;
    int32_t accelSteps = 0;
    int64_t rampLength = 0;
    if (accelValue > 0 && 2 * roundHalfUp(start * factor) <= length)
    {
        int64_t sum = 0;
        int64_t v = start;
        while (v <= topLimit)
        {
            top = static_cast<int32_t>(v);
            ++accelSteps;
            sum += 2 * roundHalfUp(static_cast<double>(v) * factor);
            rampLength = sum / 2;
            v += accelValue;
            if (roundHalfUp(static_cast<double>(v) * factor) + sum > length)
                break;
        }
    }

    CyclicInt decel = from;
    if (std::abs(shortDistance) <= mSlowApproachSteps)
    {
        top = start;
        accelValue = 0;
    }
    else
    {
        const int32_t before = static_cast<int32_t>(rampLength + mSlowApproachSteps);
        decel = shortDistance > 0 ? to - before : to + before;
    }

    const int32_t topValue = std::max(top, 1);
    writeStartSpeed(static_cast<uint32_t>(std::min(start, topValue)));
    writeMaxSpeed(static_cast<uint32_t>(topValue));
    writeAccel(accelValue);
    writeAccelDiv(accelSpeedDiv);
    writeDecelPoint(decel.Value());
    TRACE_STREAM(setupRampScope, 1,
                 "Ramp" << "\n\tfrom:to[step]:  \t" << from.Value() << ":" << to.Value() << " (distance=" << distance
                        << ")" << "\n\tminSpeed[step]:  \t" << start << "\n\tmaxSpeed[step]:  \t" << topValue
                        << "\n\taccel[step]: \t" << accelValue << "\n\tramp[step]:  \t" << rampLength
                        << "\n\tdecel[step]: \t" << decel.Value() << "\n\tAccSteps[cnt]:\t" << accelSteps
                        << "\n\taccelSpeedDiv:\t" << accelSpeedDiv);
    return planned;
}

void OLStepperMotorDrive::testMove(int32_t direction, int32_t speed, int32_t current, int32_t accel)
{
    if (direction == 0)
    {
        modifyControl(CTRL_RUN | CTRL_ENABLE, 0);
        TRACE_STREAM(moveToScope, 1, "OLSMotorDrive::testMove STOP ControlReg=" << std::hex << readControl());
        return;
    }
    const int32_t startValue = speedValue(std::min(mMinSpeedCnts.load(), speed));
    const int32_t topValue = speedValue(speed);
    writeStartSpeed(static_cast<uint32_t>(startValue));
    writeMaxSpeed(static_cast<uint32_t>(topValue));
    writeAccel(accel);
    writeCurrent(current);
    modifyControl(CTRL_BLOCK_DETECT | CTRL_EXT_STOP | CTRL_AUTO_DIR | CTRL_TARGET_MOVE | CTRL_FORWARD,
                  CTRL_RUN | CTRL_ENABLE | (direction == DIR_FORWARD ? CTRL_FORWARD : 0));
    TRACE_STREAM(moveToScope, 1,
                 "OLSMotorDrive::testMove " << (direction == DIR_FORWARD ? "FWD" : "REV") << " ControlReg=" << std::hex
                                            << readControl() << std::dec << " Fmin=" << startValue
                                            << " Fmax=" << topValue << " Accel=" << accel << " Current=" << current);
}

bool OLStepperMotorDrive::simulateStep()
{
    if ((readControl() & CTRL_RUN) == 0)
        return false;
    const int32_t target = mTargetPos.load();
    CyclicInt steps = position(readSteps());
    const int32_t remaining = steps.DistanceTo(target);
    const int64_t perTick = static_cast<int64_t>(readMaxSpeed() * mSpeedScale / 1000.0 * SIMULATION_TICK_MS);
    if (remaining != 0)
    {
        const int64_t advance = std::max<int64_t>(std::min<int64_t>(std::llabs(int64_t{remaining}), perTick), 1);
        steps += remaining > 0 ? static_cast<int32_t>(advance) : -static_cast<int32_t>(advance);
        writeSteps(steps.Value());
    }
    if (steps.Value() == target)
    {
        modifyControl(CTRL_RUN, 0);
        return true;
    }
    return false;
}
