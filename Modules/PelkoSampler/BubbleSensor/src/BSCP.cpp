/*
 * Turns a BSCP record into text and decides whether an event's type fits an event mode. The long
 * form has three sections, parameters, status and results, which describeAll joins; describeShort
 * packs the parameters into one line. Optional blocks depend on the record's flags, so
 * switched-off calibration or control leaves no trace in the text. Nothing here changes the
 * record.
 */
#include "BSCP.h"

#include "BubbleSensorEvent.h"
#include "DefaultFloatText.h"
#include "MotorLink.h"

namespace
{
std::string flag(bool value)
{
    return value ? "1" : "0";
}

std::string number(double value)
{
    return DefaultFloatText(value);
}

const char* transportText(bool needleToValve)
{
    return needleToValve ? "N->V" : "V->N";
}

// Only 1 counts as still running; with any other value a result that has not arrived reads as
// failed.
const char* pendingOrFailed(int eventProcessing)
{
    return eventProcessing == 1 ? "not yet done" : "FAILED";
}

struct StatusBit
{
    uint32_t bit;
    const char* text;
};

// The table's order is the order of the names in the text, and each name brings its own trailing
// space as separator. A bit without an entry prints nothing, so a new status bit needs a line here
// too.
constexpr StatusBit STATUS_BITS[] = {
    {BSCP::INVALID_MEASUREMENT_DISTANCE, "INVALID_MEASUREMENT_DISTANCE "},
    {BSCP::INVALID_CONTROL_VOLUME_RATE, "INVALID_CONTROL_VOLUME_RATE "},
    {BSCP::INVALID_CONTROL_DISTANCE, "INVALID_CONTROL_DISTANCE "},
    {BSCP::INVALID_MOTOR_LINK_SETSPEED, "INVALID_MOTOR_LINK_SETSPEED "},
    {BSCP::INVALID_MOTOR_LINK_VOLUMEPERTURNNOM, "INVALID_MOTOR_LINK_VOLUMEPERTURNNOM "},
    {BSCP::INVALID_MOTOR_LINK_COUNTSPERTURN, "INVALID_MOTOR_LINK_COUNTSPERTURN "},
    {BSCP::INVALID_MOTOR_LINK_REF, "INVALID_MOTOR_LINK_REF "},
    {BSCP::INVALID_ACCESS, "INVALID_ACCESS "},
    {BSCP::NOTCHECKED, "NOTCHECKED "},
};
}  // namespace

const char* BSCP::eventModeLetter(int mode)
{
    // Any mode other than -1 and 1 reads as "C", not just 0.
    return mode == -1 ? "S" : mode == 1 ? "E" : "C";
}

// Modes and event types are numbered differently: mode 1 wants EDGE_RISING, which is 3, and does
// not match CENTER, which is 1. Mode 0 matches no event.
bool BSCP::eventModeMatches(int mode, int32_t eventType)
{
    return (mode == -1 && eventType == BubbleSensorEvent::EDGE_FALLING) ||
           (mode == 1 && eventType == BubbleSensorEvent::EDGE_RISING);
}

std::string BSCP::describeParams() const
{
    // A null link leaves the name empty; a link that is set is called here, so it must still be
    // alive.
    std::string text = "BSCP: Params: MotorLink=" + (motorLink ? motorLink->toString() : std::string());
    // The parameter blocks follow the requested flags, whereas describeResults goes by
    // calibrationActivated and controlActivated.
    if (calibration)
        text += std::string("\n Calib: S1=") + (s1IsNeedle ? "N" : "V") +
                ", EventMode_S1=" + eventModeLetter(EventMode_S1) + ", MaskingVolume_ul_S1=" + number(MaskingVolume_ul_S1) +
                ", EventMode_S2=" + eventModeLetter(EventMode_S2) + ", MaskingVolume_ul_S2=" + number(MaskingVolume_ul_S2) +
                ", SensorVolumeDistance_ul=" + number(SensorVolumeDistance_ul);
    if (control)
        text += std::string("\n Control: Sensor=") + (controlSensorValve ? "V" : "N") +
                ", Transport=" + transportText(transportNeedleToValve) +
                ", Control_VolumePerTurn_ul=" + number(Control_VolumePerTurn_ul) + ", EventMode=" + eventModeLetter(EventMode) +
                ", MaskingVolume_ul=" + number(MaskingVolume_ul) +
                ", EventToStopVolumeDistance_ul=" + number(EventToStopVolumeDistance_ul);
    if (simulationMode)
        text += "\n SIMULATION-MODE";
    return text;
}

std::string BSCP::describeStatus() const
{
    std::string text = "BSCP: Status: ";
    // Zero means checked and valid. A fresh record holds NOTCHECKED, so it does not pass for valid
    // before its check.
    if (status == 0)
        return text + "Params Ok";
    // Several bits can be set at once: status 0x5 lists INVALID_MEASUREMENT_DISTANCE and then
    // INVALID_CONTROL_DISTANCE.
    for (const StatusBit& entry : STATUS_BITS)
        if ((status & entry.bit) != 0)
            text += entry.text;
    return text;
}

std::string BSCP::describeResults() const
{
    std::string text = std::string("BSCP: Results: Event Processing ") + (eventProcessing == 1 ? "ACTIVE" : "finished") +
                       ", State_VolumePassed_nom_ul=" + number(State_VolumePassed_nom_ul);
    if (calibrationActivated)
    {
        // The volume per turn is printed only with calibrationResult set. Without it the same
        // place says "not yet done" while eventProcessing is 1 and "FAILED" afterwards.
        text += "\n Calibration activated:\n State_Meas_MaskingActive_S1=" + flag(State_Meas_MaskingActive_S1) +
                ", State_Meas_EventIdx_Captured_S1=" + std::to_string(State_Meas_EventIdx_Captured_S1) +
                ", State_Meas_MaskingActive_S2=" + flag(State_Meas_MaskingActive_S2) +
                ", State_Meas_EventIdx_Captured_S2=" + std::to_string(State_Meas_EventIdx_Captured_S2) +
                "\n State_Meas_SensorEventsCaptured=" + flag(State_Meas_SensorEventsCaptured) + "\n => Status: " +
                (calibrationResult ? "OK, State_Meas_VolumePerTurn_ul=" + number(State_Meas_VolumePerTurn_ul)
                                   : std::string(pendingOrFailed(eventProcessing)));
    }
    if (controlActivated)
    {
        // inTime counts only once controlExecuted is set; until then the status comes from
        // pendingOrFailed. The volume per turn shown is the control parameter, not the
        // calibration's measured value.
        text += "\n Control activated:\n State_Control_MaskingActive=" + flag(State_Control_MaskingActive) +
                ", State_Control_EventIdx_Captured=" + std::to_string(State_Control_EventIdx_Captured) +
                ", State_Control_VolumeRateValid=" + flag(State_Control_VolumeRateValid) +
                "\n  Control_VolumePerTurn_ul=" + number(Control_VolumePerTurn_ul) + "\n => Status: " +
                (controlExecuted ? std::string("Executed, ") + (inTime ? "in time" : "NOT IN TIME")
                                 : std::string(pendingOrFailed(eventProcessing)));
    }
    return text;
}

std::string BSCP::describeAll() const
{
    return describeParams() + "\n" + describeStatus() + "\n" + describeResults();
}

std::string BSCP::describeShort() const
{
    // Every block starts with a space, so the result can be appended directly to other text. With
    // only simulationMode set it is " SIMULATION"; with no flag set it is empty. The motor link
    // and the status do not appear.
    std::string text;
    if (calibration)
        text += std::string(" CAL(S1=") + (s1IsNeedle ? "N" : "V") + ",EM1=" + eventModeLetter(EventMode_S1) +
                ",MV1=" + number(MaskingVolume_ul_S1) + ",EM2=" + eventModeLetter(EventMode_S2) +
                ",MV2=" + number(MaskingVolume_ul_S2) + ",SVD=" + number(SensorVolumeDistance_ul) + ")";
    if (control)
        text += std::string(" CTRL(S=") + (controlSensorValve ? "V" : "N") + ",T=" + transportText(transportNeedleToValve) +
                ",VPT=" + number(Control_VolumePerTurn_ul) + ",EM=" + eventModeLetter(EventMode) +
                ",MV=" + number(MaskingVolume_ul) + ",ESVD=" + number(EventToStopVolumeDistance_ul) + ")";
    if (simulationMode)
        text += " SIMULATION";
    return text;
}
