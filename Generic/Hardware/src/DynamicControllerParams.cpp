#include "DynamicControllerParams.h"

#include "ParameterAccess.h"

#include <cstdint>
#include <sstream>

const char* DynamicControllerParams::name() const
{
    return "Dynamic controller params";
}

bool DynamicControllerParams::access(ParameterAccess& request)
{
    request.setRange(1500, 1511);
    constexpr int32_t maximum = INT32_MAX;
    return request.offerHex(1500, "POS_P_GAIN_SHIFT_Steady", POS_P_GAIN_SHIFT_Steady, 0, maximum) ||
           request.offerHex(1501, "POS_D_GAIN_SHIFT_Steady", POS_D_GAIN_SHIFT_Steady, 0, maximum) ||
           request.offerHex(1502, "SPD_P_GAIN_SHIFT_Steady", SPD_P_GAIN_SHIFT_Steady, 0, maximum) ||
           request.offerHex(1503, "SPD_I_GAIN_SHIFT_Steady", SPD_I_GAIN_SHIFT_Steady, 0, maximum) ||
           request.offerHex(1504, "POS_P_GAIN_SHIFT_Move", POS_P_GAIN_SHIFT_Move, 0, maximum) ||
           request.offerHex(1505, "POS_D_GAIN_SHIFT_Move", POS_D_GAIN_SHIFT_Move, 0, maximum) ||
           request.offerHex(1506, "SPD_P_GAIN_SHIFT_Move", SPD_P_GAIN_SHIFT_Move, 0, maximum) ||
           request.offerHex(1507, "SPD_I_GAIN_SHIFT_Move", SPD_I_GAIN_SHIFT_Move, 0, maximum) ||
           request.offerHex(1508, "POS_P_GAIN_SHIFT_Settle", POS_P_GAIN_SHIFT_Settle, 0, maximum) ||
           request.offerHex(1509, "POS_D_GAIN_SHIFT_Settle", POS_D_GAIN_SHIFT_Settle, 0, maximum) ||
           request.offerHex(1510, "SPD_P_GAIN_SHIFT_Settle", SPD_P_GAIN_SHIFT_Settle, 0, maximum) ||
           request.offerHex(1511, "SPD_I_GAIN_SHIFT_Settle", SPD_I_GAIN_SHIFT_Settle, 0, maximum);
}

std::string DynamicControllerParams::text() const
{
    std::ostringstream out;
    out << "POS_P_GAIN_SHIFT_Steady=" << POS_P_GAIN_SHIFT_Steady << ", POS_D_GAIN_SHIFT_Steady="
        << POS_D_GAIN_SHIFT_Steady << "\n SPD_P_GAIN_SHIFT_Steady=" << SPD_P_GAIN_SHIFT_Steady
        << ", SPD_I_GAIN_SHIFT_Steady=" << SPD_I_GAIN_SHIFT_Steady << "\n POS_P_GAIN_SHIFT_Move="
        << POS_P_GAIN_SHIFT_Move << ", POS_D_GAIN_SHIFT_Move=" << POS_D_GAIN_SHIFT_Move
        << "\n SPD_P_GAIN_SHIFT_Move=" << SPD_P_GAIN_SHIFT_Move << ", SPD_I_GAIN_SHIFT_Move="
        << SPD_I_GAIN_SHIFT_Move << "\n POS_P_GAIN_SHIFT_Settle=" << POS_P_GAIN_SHIFT_Settle
        << ", POS_D_GAIN_SHIFT_Settle=" << POS_D_GAIN_SHIFT_Settle << "\n SPD_P_GAIN_SHIFT_Settle="
        << SPD_P_GAIN_SHIFT_Settle << ", SPD_I_GAIN_SHIFT_Settle=" << SPD_I_GAIN_SHIFT_Settle;
    return out.str();
}
