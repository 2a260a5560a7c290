#pragma once

#include <cstdint>
#include <string>

// A command for the needle's Z axis as a client gives it, with the results the concurrent transport
// fills in. Positions in um, speeds in mm/s, currents in mA (-1: the drive's default). A plain value.
class ZAxisNcbCmd
{
public:
    // The sub-commands; any other value queries the position.
    enum : int32_t
    {
        QUERYPOS = 0,
        HOMEPOS = 1,
        MOVETOZPOS = 2,
        MOVETOZPOS_RELTOTOP = 3,
        MOVETOZPOSABOVEBOTTOM_RELTOTOP = 4,
        MOVETOZPOSABOVEBOTTOM_RELTOBOTTOM = 5,
    };

    ZAxisNcbCmd() = default;
    ZAxisNcbCmd(int32_t subCmd, int32_t zPos_um, int32_t zPosBtmSenseLowest_um, int32_t zPosBtmSenseFinalRel_um,
                int32_t speed_mmps, int32_t speedBtmSense_mmps, int32_t current_mA, int32_t currentBtmSense_mA)
        : SubCmd(subCmd), ZPos_um(zPos_um), ZPosBtmSenseLowest_um(zPosBtmSenseLowest_um),
          ZPosBtmSenseFinalRel_um(zPosBtmSenseFinalRel_um), Speed_mmps(speed_mmps),
          SpeedBtmSense_mmps(speedBtmSense_mmps), Current_mA(current_mA), CurrentBtmSense_mA(currentBtmSense_mA)
    {
    }

    // The name of a sub-command: "QUERYPOS" for every value without one of its own.
    static const char* subCmdName(int32_t subCmd);
    // Three lines: the sub-command and its positions, the speeds and currents, the results.
    std::string toString() const;

    int32_t SubCmd = QUERYPOS;
    int32_t ZPos_um = 0;
    int32_t ZPosBtmSenseLowest_um = 0;
    int32_t ZPosBtmSenseFinalRel_um = 0;
    int32_t Speed_mmps = 0;
    int32_t SpeedBtmSense_mmps = 0;
    int32_t Current_mA = 0;
    int32_t CurrentBtmSense_mA = 0;
    int32_t ZPosAct_um = 0;
    int32_t ZBottom_um = 0;
    bool FoundBottom = false;
};
