/*
 * Builds one pump's stepper drive and keeps the record of its current run, which the device fills
 * in at a start and reset() clears at a stop.
 */
#include "WashPumpUnit.h"

#include "OLStepperMotorOpSeqDev.h"
#include "OLStepperStepMoveControl.h"

namespace
{
// The pumps run at 63 to 34000 counts per second.
constexpr int32_t MIN_SPEED = 63;
constexpr int32_t MAX_SPEED_CNTS = 34000;
constexpr int32_t DEFAULT_SPEED = 1000;
constexpr int32_t DEFAULT_CURRENT = 20;
constexpr int32_t HOLD_CURRENT = 0;
constexpr int32_t DEFAULT_ACCEL = 10;

OLStepperMotorConfig motorConfig(int32_t drive, const char* name, uint32_t block)
{
    return OLStepperMotorConfig::inDriveBlock(
        drive, name, block, false, new OLStepperStepMoveControl(),
        {DEFAULT_SPEED, DEFAULT_CURRENT, HOLD_CURRENT, DEFAULT_ACCEL, MIN_SPEED, MAX_SPEED_CNTS});
}
}  // namespace

// name is declared before motor in the struct and so is built first; with the two declarations
// swapped, motorConfig() would be handed the characters of an unbuilt string.
WashPumpUnit::WashPumpUnit(int32_t pump, int32_t drive, uint32_t registerBlock)
    : name("WP-" + std::to_string(pump)),
      motor(std::make_unique<OLStepperMotorOpSeqDev>(motorConfig(drive, name.c_str(), registerBlock))), pump(pump)
{
}

WashPumpUnit::~WashPumpUnit() = default;

std::string WashPumpUnit::statusText() const
{
    std::string text = "'" + name + "', ";
    if (timer != nullptr)
        return text + "ON : " + std::to_string(onTime) + " ms, speed: " + std::to_string(speed) + ", " +
               (forward ? "FWD" : "BWD");
    return text + "OFF: " + std::to_string(onTime) + " ms";
}

// Leaves forward as it was. A stop takes statusText() before this call, while the times are still
// there. With run back at 0, a timed stop for run 3 still waiting matches nothing.
void WashPumpUnit::reset()
{
    edge = 0;
    observedVolume = 0;
    onTime = 0;
    speed = -1;
    timer = nullptr;
    run = 0;
}
