#include "WashPumpUnit.h"

#include "CyclicInt.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OLStepperStepMoveControl.h"

#include <climits>

namespace
{
// The register layout of a stepper drive block (offsets from its base).
constexpr int32_t CONTROL = 0x00;
constexpr int32_t STEPS = 0x04;
constexpr int32_t TARGET = 0x0C;
constexpr int32_t DECEL = 0x10;
constexpr int32_t MAX_SPEED = 0x14;
constexpr int32_t START_SPEED = 0x18;
constexpr int32_t ACCEL = 0x1C;
constexpr int32_t MODE = 0x20;
constexpr int32_t ACCEL_DIV = 0x24;
constexpr int32_t STATUS = 0x28;
constexpr int32_t BLOCK_LIMIT = 0x2C;
constexpr int32_t CURRENT = 0x30;
constexpr int32_t FURTHER_1 = 0x34;
constexpr int32_t FURTHER_2 = 0x38;
constexpr int32_t NO_ENCODER = -1;

// The pumps run at 63 to 34000 counts per second.
constexpr int32_t MIN_SPEED = 63;
constexpr int32_t MAX_SPEED_CNTS = 34000;
constexpr int32_t DEFAULT_SPEED = 1000;
constexpr int32_t DEFAULT_CURRENT = 20;
constexpr int32_t HOLD_CURRENT = 0;
constexpr int32_t DEFAULT_ACCEL = 10;

OLStepperMotorConfig motorConfig(int32_t drive, const char* name, uint32_t block)
{
    return OLStepperMotorConfig{drive,
                                name,
                                block,
                                CONTROL,
                                true,
                                STEPS,
                                NO_ENCODER,
                                TARGET,
                                DECEL,
                                MAX_SPEED,
                                START_SPEED,
                                ACCEL,
                                MODE,
                                ACCEL_DIV,
                                STATUS,
                                BLOCK_LIMIT,
                                true,
                                FURTHER_1,
                                CURRENT,
                                0,
                                FURTHER_2,
                                new OLStepperStepMoveControl(),
                                DEFAULT_SPEED,
                                DEFAULT_CURRENT,
                                HOLD_CURRENT,
                                DEFAULT_ACCEL,
                                0,
                                MIN_SPEED,
                                MAX_SPEED_CNTS,
                                Rational(1),
                                0,
                                1.0,
                                0,
                                CyclicInt(INT32_MIN, INT32_MAX)};
}
}  // namespace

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

void WashPumpUnit::reset()
{
    edge = 0;
    observedVolume = 0;
    onTime = 0;
    speed = -1;
    timer = nullptr;
    run = 0;
}
