#include "OLStepperMotorConfig.h"

#include <climits>

OLStepperMotorConfig OLStepperMotorConfig::inDriveBlock(int32_t motorId, const char* name, uint32_t base,
                                                        bool withEncoder, OLStepperMoveControl* control,
                                                        const Defaults& defaults)
{
    using B = DriveBlock;
    return OLStepperMotorConfig{motorId,
                                name,
                                base,
                                B::CONTROL,
                                true,
                                B::STEPS,
                                withEncoder ? B::ENCODER : B::NO_ENCODER,
                                B::TARGET,
                                B::DECEL,
                                B::MAX_SPEED,
                                B::START_SPEED,
                                B::ACCEL,
                                B::MODE,
                                B::ACCEL_DIV,
                                B::STATUS,
                                B::BLOCK_LIMIT,
                                true,
                                B::FURTHER_1,
                                B::CURRENT,
                                0,
                                B::FURTHER_2,
                                control,
                                defaults.speed,
                                defaults.current,
                                defaults.holdCurrent,
                                defaults.accel,
                                0,
                                defaults.minSpeed,
                                defaults.maxSpeed,
                                Rational(1),
                                0,
                                1.0,
                                0,
                                CyclicInt(INT32_MIN, INT32_MAX)};
}
