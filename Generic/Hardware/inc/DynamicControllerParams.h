#pragma once

#include "ParameterSet.h"

#include <cstdint>
#include <string>

// The gain shifts the drive writes into the motor's controller: one set of position and speed gains
// for the standing axis, one for the move and one for the settling phase.
class DynamicControllerParams : public ParameterSet
{
public:
    static constexpr int32_t DEFAULT_GAIN_SHIFT = 0x10000;

    const char* name() const override;
    bool access(ParameterAccess& request) override;
    std::string text() const;

    int32_t POS_P_GAIN_SHIFT_Steady = DEFAULT_GAIN_SHIFT;
    int32_t POS_D_GAIN_SHIFT_Steady = DEFAULT_GAIN_SHIFT;
    int32_t SPD_P_GAIN_SHIFT_Steady = DEFAULT_GAIN_SHIFT;
    int32_t SPD_I_GAIN_SHIFT_Steady = DEFAULT_GAIN_SHIFT;
    int32_t POS_P_GAIN_SHIFT_Move = DEFAULT_GAIN_SHIFT;
    int32_t POS_D_GAIN_SHIFT_Move = DEFAULT_GAIN_SHIFT;
    int32_t SPD_P_GAIN_SHIFT_Move = DEFAULT_GAIN_SHIFT;
    int32_t SPD_I_GAIN_SHIFT_Move = DEFAULT_GAIN_SHIFT;
    int32_t POS_P_GAIN_SHIFT_Settle = DEFAULT_GAIN_SHIFT;
    int32_t POS_D_GAIN_SHIFT_Settle = DEFAULT_GAIN_SHIFT;
    int32_t SPD_P_GAIN_SHIFT_Settle = DEFAULT_GAIN_SHIFT;
    int32_t SPD_I_GAIN_SHIFT_Settle = DEFAULT_GAIN_SHIFT;
};
