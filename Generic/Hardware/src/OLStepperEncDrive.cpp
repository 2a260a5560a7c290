#include "OLStepperEncDrive.h"

#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "Mutex.h"
#include "NamedStepperDrives.h"
#include "OLStepperMoveControl.h"

#include <cmath>
#include <map>
#include <string>

namespace
{
// The program-wide drive registry by name. Looked up by a name's characters, so that a lookup makes no
// string; changes counts every entry and removal, so that kept lookups know when to look again.
struct DriveRegistry
{
    Mutex mutex;
    std::map<std::string, OLStepperEncDrive*, std::less<>> drives GUARDED_BY(mutex);
    uint64_t changes GUARDED_BY(mutex) = 1;
};

DriveRegistry& registry()
{
    static DriveRegistry* theRegistry = new DriveRegistry;
    return *theRegistry;
}

int32_t countsToSteps(int32_t counts, const Rational& stepsPerCount)
{
    return static_cast<int32_t>(stepsPerCount.ToDouble() * counts);
}

constexpr uint32_t CORRECTION_EVENT_BITS = (1u << 10) | (1u << 11) | (1u << 12) | (1u << 14);
}

const char* OLStepperEncDrive::statusText(int32_t status)
{
    switch (status)
    {
    case ST_IDLE: return "IDLE";
    case ST_STARTUP: return "STARTUP";
    case ST_MOVING: return "MOVING";
    case ST_ARRIVED_TRGT_CNT: return "ARRIVED_TRGT_CNT";
    case ST_ARRIVED_EXT_STOP: return "ARRIVED_EXT_STOP";
    case ST_MOVEMENT_ABORTED: return "MOVEMENT_ABORTED";
    case ST_BLOCKED_STEP_TO_ENC_DIFF: return "BLOCKED_STEP_TO_ENC_DIFF";
    case ST_BLOCKED_ENC_UNCHANGED: return "BLOCKED_ENC_UNCHANGED";
    case ST_BLOCKED_FPGA_BLOCK_LIMIT: return "BLOCKED_FPGA_BLOCK_LIMIT";
    case ST_BLOCKED_STATE_FIRST_EXTENSION: return "BLOCKED_STATE_FIRST_EXTENSION";
    case ST_ERROR_STEP_EXCEED_TRGT: return "ERROR_STEP_EXCEED_TRGT";
    case ST_ERROR_FIRST_EXTENSION: return "ERROR_FIRST_EXTENSION";
    case ST_ERROR_MAX: return "ERROR_MAX";
    default: return "UNDEFINED";
    }
}

OLStepperEncDrive::OLStepperEncDrive(const char* name, uint32_t baseAddress, int32_t controlOffset, bool pos32,
                                     int32_t stepOffset, int32_t encoderOffset, int32_t targetOffset,
                                     int32_t decelOffset, int32_t maxSpeedOffset, int32_t startSpeedOffset,
                                     int32_t accelOffset, int32_t modeOffset, int32_t accelDivOffset,
                                     int32_t statusOffset, int32_t blockLimitOffset, bool regs32,
                                     int32_t furtherOffset1, int32_t currentOffset, int32_t ignored,
                                     int32_t furtherOffset2, OLStepperMoveControl* defaultMoveControl,
                                     int32_t minSpeed, int32_t maxSpeed, Rational stepsPerCount,
                                     bool invertDirection, double speedScale, int32_t slowApproachSteps,
                                     int32_t accelSpeedDiv, CyclicInt range)
    : OLStepperMotorDrive(name, baseAddress, controlOffset, pos32, stepOffset, encoderOffset, targetOffset,
                          decelOffset, maxSpeedOffset, startSpeedOffset, accelOffset, modeOffset, accelDivOffset,
                          statusOffset, blockLimitOffset, regs32, furtherOffset1, currentOffset, ignored,
                          furtherOffset2, countsToSteps(minSpeed, stepsPerCount),
                          countsToSteps(maxSpeed, stepsPerCount), invertDirection, speedScale, slowApproachSteps,
                          accelSpeedDiv, range),
      defaultMoveControl(defaultMoveControl), mStepsPerCount(stepsPerCount)
{
    DriveRegistry& drives = registry();
    MutexLock lock(drives.mutex);
    drives.drives[name] = this;
    ++drives.changes;
}

OLStepperEncDrive::~OLStepperEncDrive()
{
    DriveRegistry& drives = registry();
    MutexLock lock(drives.mutex);
    auto entry = drives.drives.find(getName());
    if (entry != drives.drives.end() && entry->second == this)
    {
        drives.drives.erase(entry);
        ++drives.changes;
    }
}

OLStepperEncDrive* OLStepperEncDrive::findByName(const char* name)
{
    DriveRegistry& drives = registry();
    MutexLock lock(drives.mutex);
    auto entry = drives.drives.find(name);
    return entry == drives.drives.end() ? nullptr : entry->second;
}

bool OLStepperEncDrive::visitByName(const char* name, const std::function<void(OLStepperEncDrive&)>& visit)
{
    DriveRegistry& drives = registry();
    MutexLock lock(drives.mutex);
    auto entry = drives.drives.find(name);
    if (entry == drives.drives.end())
        return false;
    visit(*entry->second);
    return true;
}

void OLStepperEncDrive::visitByNames(NamedStepperDrives& named,
                                     const std::function<void(OLStepperEncDrive* const* drives)>& visit)
{
    DriveRegistry& drives = registry();
    MutexLock lock(drives.mutex);
    if (named.lookedUpAt != drives.changes)
    {
        for (size_t index = 0; index < named.count; ++index)
        {
            auto entry = drives.drives.find(named.names[index]);
            named.drives[index] = entry == drives.drives.end() ? nullptr : entry->second;
        }
        named.lookedUpAt = drives.changes;
    }
    visit(named.drives);
}

void OLStepperEncDrive::startMove(int32_t target, int32_t speed, int32_t current, int32_t accel, bool expectBlock,
                                  bool extStop, OLStepperMoveControl* moveControl, int32_t minSpeed,
                                  int32_t accelSpeedDiv, int32_t direction)
{
    OLStepperMoveControl* control = moveControl != nullptr ? moveControl : defaultMoveControl.get();
    control->prepare(this, target, speed, current, accel, expectBlock, extStop, minSpeed, accelSpeedDiv, direction);
    control->start();
    activeMoveControl.store(control, std::memory_order_release);
}

int32_t OLStepperEncDrive::evaluateMove(int32_t& enc, int32_t& steps, int32_t& status)
{
    OLStepperMoveControl* control = activeMoveControl.load(std::memory_order_acquire);
    if (control == nullptr)
    {
        enc = readEncoder();
        steps = readSteps();
        status = ST_IDLE;
        return status;
    }
    const int32_t result = control->evaluate(enc, steps, status);
    if (result < ST_IDLE)
    {
        // Only the move that ended is forgotten; a move started meanwhile stays supervised.
        activeMoveControl.compare_exchange_strong(control, nullptr, std::memory_order_acq_rel);
    }
    return result;
}

int32_t OLStepperEncDrive::setMinSpeedCnts(int32_t counts)
{
    const int32_t steps = (mStepsPerCount * counts).Round();
    setMinSpeedSteps(steps);
    return steps;
}

int32_t OLStepperEncDrive::setMaxSpeedCnts(int32_t counts)
{
    const int32_t steps = (mStepsPerCount * counts).Round();
    setMaxSpeedSteps(steps);
    return steps;
}

int32_t OLStepperEncDrive::getMinSpeedCnts() const
{
    return (Rational(getMinSpeedSteps()) / mStepsPerCount).Round();
}

int32_t OLStepperEncDrive::getMaxSpeedCnts() const
{
    return (Rational(getMaxSpeedSteps()) / mStepsPerCount).Round();
}

bool OLStepperEncDrive::simulateTick()
{
    const bool arrived = simulateStep();
    if (!arrived && (readControl() & CTRL_RUN) == 0)
        return false;
    if (hasEncoder())
        writeEncoder(static_cast<int32_t>(std::floor(readSteps() / mStepsPerCount.ToDouble())));
    return arrived;
}

void OLStepperEncDrive::setupEncoderDiag(const char* name)
{
    if (!hasStatus())
        return;
    correctionCounter = std::make_unique<DiagCounter>(std::string(name) + "_ENC_CORR", 1, 0);
    correctionBuffer = std::make_unique<DiagBuffer>(std::string(name) + "_CORR", "%d");
    correctionBuffer->enter("%s", "correction[cnt]");
}

void OLStepperEncDrive::sampleEncoderDiag()
{
    if (!encoderDiagOn.load())
        return;
    const uint32_t status = readStatus();
    if ((status & CORRECTION_EVENT_BITS) != 0 && correctionCounter != nullptr)
        correctionCounter->add(1);
    if ((status >> 16) != 0 && correctionBuffer != nullptr)
        correctionBuffer->enter(nullptr, static_cast<int32_t>(status >> 16));
}

void OLStepperEncDrive::releaseEncoderDiag()
{
    if (!hasStatus())
        return;
    correctionCounter.reset();
    correctionBuffer.reset();
}
