/*
 * Carries one pump job from its sender to the process that hosts the pumps device, and turns job
 * and result codes into text for traces and replies. The constructor picks the channel from the
 * pump, execute sends the action to the device, and the device later sets the reply that
 * getResultText translates.
 */
#include "DeviceCalibratedPeristalticPumpAction.h"

#include "DefaultFloatText.h"
#include "DeviceCalibratedPeristalticPumps.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(DeviceCalibratedPeristalticPumpAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL,
                    "DeviceCalibratedPeristalticPumpAction", &newTypedObject<DeviceCalibratedPeristalticPumpAction>)

DeviceCalibratedPeristalticPumpAction::DeviceCalibratedPeristalticPumpAction(int32_t job, int32_t pumpId, double volume,
                                                                             double speed, double volumePerTurn)
    : job(job), pumpId(pumpId), Volume_ul(volume), Speed_RPM(speed), VolumePerTurn_ul(volumePerTurn)
{
    // A job runs on the channel of its pump; an unknown pump's on the first, where it is refused.
    setChannel(pumpId == 1 ? 1 : 0);
}

DeviceCalibratedPeristalticPumpAction::~DeviceCalibratedPeristalticPumpAction() = default;

// Safe for codes outside the table, such as the constructor's default job -1, which gives "UNDEF".
const char* DeviceCalibratedPeristalticPumpAction::jobName(int32_t code)
{
    // Indexed by the Job value, so the order must follow the enum: entry 6 is DRAW, entry 11
    // SET_TYPE.
    static const char* const NAMES[] = {"INIT_DRAW", "INIT_EJECT", "INDEX_DRAW",  "INDEX_EJECT",
                                        "OFFCOMPPOS_DRAW", "OFFCOMPPOS_EJECT", "DRAW", "DRAW_CALIBRATED",
                                        "EJECT", "EJECT_CALIBRATED", "ENABLE_DEADMOVETURBO", "SET_TYPE"};
    return code >= 0 && code < static_cast<int32_t>(std::size(NAMES)) ? NAMES[code] : "UNDEF";
}

const char* DeviceCalibratedPeristalticPumpAction::resultText(int32_t code)
{
    // Indexed by the reply code. Entries 0 to 3 are codes that the Result enum here does not
    // define, 4 has no text, and 5 to 18 follow Result in order. A new code needs its text at the
    // same index.
    static const char* const TEXTS[] = {"RA_DONE",
                                        "RE_INTERRUPTED",
                                        "RE_ABORTED",
                                        "RE_DEPENDENT_ACTION_FAILED",
                                        nullptr,
                                        "RE_INVALID_VOLUME",
                                        "RE_INVALID_PUMP_PARAM",
                                        "RE_INVALID_CALIB_PARAM",
                                        "RE_INVALID_SPEED_PARAM",
                                        "RE_MISMATCH_PARAM_PUMP_BUBBLE_SENSOR",
                                        "RE_INVALID_BUBBLE_SENSOR_CONTROL_PARAM",
                                        "RE_INVALID_BUBBLE_SENSOR_ALLOC",
                                        "RE_ERROR_DRIVE",
                                        "RE_ERROR_MEAS_BUBBLES_NOT_DETECTED",
                                        "RE_ERROR_MEAS_BUBBLES_NOT_SHARP",
                                        "RE_ERROR_CONTROL_BUBBLES_NOT_DETECTED",
                                        "RE_ERROR_CONTROL_BUBBLES_NOT_SHARP",
                                        "RE_ERROR_CONTROL_NOT_IN_TIME",
                                        "RE_ERROR_DRIVE_INDEX"};
    // The range is tested first, so the table is read only with a valid index; code 4 then falls
    // out through its null entry.
    if (code < 0 || code >= static_cast<int32_t>(std::size(TEXTS)) || TEXTS[code] == nullptr)
        return "NO_TEXT_DEFINED";
    return TEXTS[code];
}

void DeviceCalibratedPeristalticPumpAction::execute()
{
    // The base step runs before the action is sent off to the device's process.
    OpSeqActionExecuted::execute();
    DeviceCalibratedPeristalticPumps* device = DeviceCalibratedPeristalticPumps::instance();
    sendToDevice(device->getHostPid(), device, device->getName());
}

std::string DeviceCalibratedPeristalticPumpAction::describe()
{
    // An unknown pump id leaves the name empty rather than failing, so that a refused job can
    // still be described.
    const char* pump = pumpId == 0 ? "PUMP_PRECISION" : pumpId == 1 ? "PUMP_HIGHFLOW" : "";
    std::string text = std::string("Job=") + jobName(job) + ", PumpId=" + pump + ", Volume_ul=" + DefaultFloatText(Volume_ul) +
                       ", Speed_RPM=" + DefaultFloatText(Speed_RPM) + ", VolumePerTurn_ul=" + DefaultFloatText(VolumePerTurn_ul) +
                       ", CalibRegisterId_Use=" + std::to_string(CalibRegisterId_Use) +
                       ", CalibRegisterId_Cal=" + std::to_string(CalibRegisterId_Cal);
    // The control parameters mean something only with the sensor in use, so they get a second line
    // just then.
    if (bubbleSensor)
        text += "\n" + bubbleSensorParams.describeAll();
    return text;
}
