/*
 * Forms the common base of the calibration actions: it numbers them, keeps the selector as the
 * channel and sends them to the calibration device on execute. Derived classes supply details,
 * which printParams adds to the shared text.
 */
#include "RobotCalibrationAction.h"

#include "DeviceRobotCalibration.h"
#include "SignalType.h"

#include <atomic>

TYPED_OBJECT_DEFINE(RobotCalibrationAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "RobotCalibrationAction")

namespace
{
// Actions are made on the senders' threads.
std::atomic<int32_t> lastActionId{0};
} // namespace

// The atomic increment gives concurrent senders different ids; the first action gets 1.
RobotCalibrationAction::RobotCalibrationAction(int32_t kind, int32_t selector) : kind(kind), actionId(++lastActionId)
{
    setChannel(selector);
}

RobotCalibrationAction::~RobotCalibrationAction() = default;

const char* RobotCalibrationAction::selectorName(int32_t selector)
{
    // Any selector other than DRC_DEVICE_CALIB_ACTIONS is shown as the data manager.
    return selector == DRC_DEVICE_CALIB_ACTIONS ? "DRC_DEVICE_CALIB_ACTIONS" : "DRC_DEVICE_DATA_MANAGER";
}

void RobotCalibrationAction::execute()
{
    // The base class step runs before the action is sent to the device.
    OpSeqActionExecuted::execute();
    DeviceRobotCalibration* device = DeviceRobotCalibration::getInstance();
    sendToDevice(device->getHostPid(), device, device->getName());
}

std::string RobotCalibrationAction::describe() { return OpSeqAction::describe() + ": " + printParams(""); }

std::string RobotCalibrationAction::printParams(const std::string&)
{
    return std::string(selectorName(getChannel())) + "," + getType().getName() + ", JobID=" + std::to_string(actionId) +
           details();
}

int32_t RobotCalibrationAction::takeHandOverValue()
{
    // Reading clears the value, so a second call returns 0 until a new one is set.
    const int32_t value = handOverValue;
    handOverValue = 0;
    return value;
}
