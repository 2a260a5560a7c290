#pragma once

#include "HandOverObject.h"
#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

// The base of the robot calibration device's actions. The channel selects which side of the device
// runs it (1 its calibration actions, any other value its calibration data manager), the kind fixed by
// each type is the action code, and the number comes from one counter of the whole family, apart from
// other actions' numbers. The device may attach an object and a value for the sender to take over.
// Made by a sender on any thread, then used by one process at a time: the sender, the calibration
// device, the sender again.
class RobotCalibrationAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(RobotCalibrationAction)

public:
    static constexpr int32_t DRC_DEVICE_CALIB_ACTIONS = 1;
    static constexpr int32_t DRC_DEVICE_DATA_MANAGER = 0;

    enum Kind : int32_t
    {
        KIND_PROCESS_CALIB_JOB = 1,
        KIND_COMMAND = 2,
        KIND_CALIBRATE_BASE = 4,
        KIND_CALIBRATE_DOMAIN = 5,
        KIND_MEASURE_CALIB_POS = 6,
        KIND_TRANSLATE_POSITION = 8,
    };

    ~RobotCalibrationAction() override;

    // "DRC_DEVICE_CALIB_ACTIONS" for 1, "DRC_DEVICE_DATA_MANAGER" for any other selector.
    static const char* selectorName(int32_t selector);

    // Goes to the process of the robot calibration device.
    void execute() override;
    int32_t getActionCode() override { return kind; }
    // "<type>: <parameter text>".
    std::string describe() override;
    // "<selector name>,<type>, JobID=<id>" and the details of the type.
    std::string printParams(const std::string& indent) override;

    int32_t getKind() const { return kind; }
    int32_t getActionId() const { return actionId; }
    // The device hands an object over; one still attached goes with the action.
    void attachHandOverObject(TypedObject* object) { handOverObject.attach(object); }
    // The attached object, now the caller's; null is left behind.
    TypedObject* takeHandOverObject() { return handOverObject.take(); }
    void attachHandOverValue(int32_t value) { handOverValue = value; }
    // The attached value; 0 is left behind.
    int32_t takeHandOverValue();

    // The result a step machine keeps while its sub-actions run.
    int32_t result = 0;

protected:
    RobotCalibrationAction(int32_t kind, int32_t selector);

    // The details of the type, each led by ", ".
    virtual std::string details() const = 0;

private:
    int32_t kind;
    int32_t actionId;
    HandOverObject handOverObject;
    int32_t handOverValue = 0;
};
