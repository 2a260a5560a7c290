#pragma once

#include "BSCP.h"
#include "BubbleSimParams.h"
#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

// A job of the calibrated metering pumps on the channel of its pump: an initial turn, a move to the
// encoder index or to an offset-compensation start, a metered draw or eject (optionally from a
// calibration register and with the bubble sensor armed), the turbo dead moves or the volume-model type.
// With the bubble sensor it carries the control parameters, and on return their results.
class DeviceCalibratedPeristalticPumpAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(DeviceCalibratedPeristalticPumpAction)

public:
    enum Job : int32_t
    {
        INIT_DRAW = 0,
        INIT_EJECT = 1,
        INDEX_DRAW = 2,
        INDEX_EJECT = 3,
        OFFCOMPPOS_DRAW = 4,
        OFFCOMPPOS_EJECT = 5,
        DRAW = 6,
        DRAW_CALIBRATED = 7,
        EJECT = 8,
        EJECT_CALIBRATED = 9,
        ENABLE_DEADMOVETURBO = 10,
        SET_TYPE = 11,
    };
    enum Result : int32_t
    {
        RE_INVALID_VOLUME = 5,
        RE_INVALID_PUMP_PARAM = 6,
        RE_INVALID_CALIB_PARAM = 7,
        RE_INVALID_SPEED_PARAM = 8,
        RE_MISMATCH_PARAM_PUMP_BUBBLE_SENSOR = 9,
        RE_INVALID_BUBBLE_SENSOR_CONTROL_PARAM = 10,
        RE_INVALID_BUBBLE_SENSOR_ALLOC = 11,
        RE_ERROR_DRIVE = 12,
        RE_ERROR_MEAS_BUBBLES_NOT_DETECTED = 13,
        RE_ERROR_MEAS_BUBBLES_NOT_SHARP = 14,
        RE_ERROR_CONTROL_BUBBLES_NOT_DETECTED = 15,
        RE_ERROR_CONTROL_BUBBLES_NOT_SHARP = 16,
        RE_ERROR_CONTROL_NOT_IN_TIME = 17,
        RE_ERROR_DRIVE_INDEX = 18,
    };

    explicit DeviceCalibratedPeristalticPumpAction(int32_t job = -1, int32_t pumpId = 0, double volume = 0,
                                                   double speed = 0, double volumePerTurn = 0);
    ~DeviceCalibratedPeristalticPumpAction() override;

    // "UNDEF" for a code outside the table.
    static const char* jobName(int32_t job);
    static const char* resultText(int32_t code);

    bool isDraw() const { return job == DRAW || job == DRAW_CALIBRATED; }
    bool isCalibrated() const { return job == DRAW_CALIBRATED || job == EJECT_CALIBRATED; }

    // Goes to the process that hosts the pumps device.
    void execute() override;
    int32_t getActionCode() override { return job; }
    const char* getResultText() override { return resultText(getReply()); }
    std::string describe() override;

    int32_t job;
    int32_t pumpId;
    double Volume_ul;
    double Speed_RPM;
    double VolumePerTurn_ul;
    int32_t CalibRegisterId_Use = 0;
    int32_t CalibRegisterId_Cal = 0;
    bool bubbleSensor = false;
    BSCP bubbleSensorParams;
    BubbleSimParams simulationParams;
    int32_t volumeModelType = 0;
    int32_t finalTarget = 0;
    bool segment = false;
    int32_t turboTarget = 0;
    int32_t normalTarget = 0;
};
