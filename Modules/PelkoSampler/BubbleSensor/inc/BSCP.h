#pragma once

#include <cstdint>
#include <string>

class MotorLink;

// The bubble sensor's control parameters for one metering move, their validation bits and what the
// sensor found: calibration (an event at head S1 and one at S2, a known volume apart, give the pump's
// true volume per turn) and control (an event at the control head stops the pump a given volume later).
// A plain value; the pumps device fills one, the sensor keeps an active copy.
struct BSCP
{
    static constexpr uint32_t INVALID_MEASUREMENT_DISTANCE = 0x1;
    static constexpr uint32_t INVALID_CONTROL_VOLUME_RATE = 0x2;
    static constexpr uint32_t INVALID_CONTROL_DISTANCE = 0x4;
    static constexpr uint32_t INVALID_MOTOR_LINK_SETSPEED = 0x100;
    static constexpr uint32_t INVALID_MOTOR_LINK_VOLUMEPERTURNNOM = 0x200;
    static constexpr uint32_t INVALID_MOTOR_LINK_COUNTSPERTURN = 0x400;
    static constexpr uint32_t INVALID_MOTOR_LINK_REF = 0x800;
    static constexpr uint32_t INVALID_ACCESS = 0x40000000;
    static constexpr uint32_t NOTCHECKED = 0x80000000;

    // Event modes: -1 captures falling edges ("S"), 1 rising edges ("E"), 0 nothing ("C").
    static const char* eventModeLetter(int mode);
    static bool eventModeMatches(int mode, int32_t eventType);

    std::string describeParams() const;
    std::string describeStatus() const;
    std::string describeResults() const;
    std::string describeAll() const;
    std::string describeShort() const;

    // Parameters.
    MotorLink* motorLink = nullptr;
    bool calibration = false;
    bool s1IsNeedle = false;
    int EventMode_S1 = -1;
    double MaskingVolume_ul_S1 = 0;
    int EventMode_S2 = -1;
    double MaskingVolume_ul_S2 = 0;
    double SensorVolumeDistance_ul = 0;
    bool control = false;
    bool controlSensorValve = true;
    bool transportNeedleToValve = false;
    double Control_VolumePerTurn_ul = 0;
    int EventMode = -1;
    double MaskingVolume_ul = 0;
    double EventToStopVolumeDistance_ul = 0;
    bool simulationMode = false;

    uint32_t status = NOTCHECKED;

    // Results.
    int eventProcessing = 0;
    double State_VolumePassed_nom_ul = 0;
    bool calibrationActivated = false;
    bool State_Meas_MaskingActive_S1 = false;
    int State_Meas_EventIdx_Captured_S1 = -1;
    bool State_Meas_MaskingActive_S2 = false;
    int State_Meas_EventIdx_Captured_S2 = -1;
    bool State_Meas_SensorEventsCaptured = false;
    bool calibrationResult = false;
    double State_Meas_VolumePerTurn_ul = 0;
    bool controlActivated = false;
    bool State_Control_MaskingActive = false;
    int State_Control_EventIdx_Captured = -1;
    bool State_Control_VolumeRateValid = false;
    bool controlExecuted = false;
    bool inTime = false;
};
