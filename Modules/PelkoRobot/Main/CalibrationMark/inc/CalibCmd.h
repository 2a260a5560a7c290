#pragma once

#include <cstdint>
#include <string>

// A calibration command as the calibration device takes it: what to do, how, on which scope and point.
// A plain value.
struct CalibCmd
{
    enum Command : int32_t
    {
        CONFIG_JOB = 1,
        QUERY_CALIB_CQL = 2,
        REQUEST_CALIB_DOMAIN = 3,
        EXECUTE_CALIB_DOMAIN = 4,
        SERVICE_CALIB_DRAWER = 5,
        SERVICE_CALIB_STORE = 6,
        SERVICE_CALIB_ZERO = 7,
        CHECK_STATUS = 8,
        RESET_DOMAIN = 9,
        CALIBRATE_DOMAIN = 10,
        CALIBRATE_DOMAIN_SERVICE = 11,
        CONTINUE_EXECUTE_COMPUTE = 12,
        ONLY_COMPUTE = 13,
        POINT_CHECK_STATUS = 14,
        POINT_HIT_TEST = 15,
        POINT_SCAN = 17,
        POINT_SCAN_FORCE = 18,
        RCC_SET_SCANALGORITHM = 19,
        RCC_GET_SCANALGORITHM = 20,
    };

    CalibCmd() = default;
    CalibCmd(int32_t command, int32_t variant, int32_t scanMode, int32_t SL, int32_t KB, int32_t KD, int32_t PIdx,
             int32_t Prm1)
        : command(command), variant(variant), scanMode(scanMode), SL(SL), KB(KB), KD(KD), PIdx(PIdx), Prm1(Prm1)
    {
    }

    // "Config job" for 16 and for numbers outside the table.
    static const char* commandText(int32_t command);
    // ",Configure domain" ... ",Calibrated start-pos."; empty outside 1 to 7.
    static const char* variantText(int32_t variant);
    // ",Housing closed" ... ",Update scanning"; empty outside 1 to 4.
    static const char* scanModeText(int32_t scanMode);

    // "CalCmd=(<command><variant><scan mode>,SL=<level>,KB=<n>,KD=<n>,PIdx=<n>,Prm1=<n>)".
    std::string toString() const;

    bool operator==(const CalibCmd&) const = default;

    int32_t command = 0;
    int32_t variant = 0;
    int32_t scanMode = 0;
    int32_t SL = 0;
    int32_t KB = 0;
    int32_t KD = 0;
    int32_t PIdx = 0;
    int32_t Prm1 = 0;
};
