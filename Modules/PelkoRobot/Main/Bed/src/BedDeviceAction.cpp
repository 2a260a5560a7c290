/*
 * Sends itself to the device that the subclass names through device(), after the base class has
 * done its own part of execute().
 */
#include "BedDeviceAction.h"

#include "BedDevice.h"

BedDeviceAction::BedDeviceAction(int32_t actionId) : actionId(actionId) {}

BedDeviceAction::~BedDeviceAction() = default;

void BedDeviceAction::execute()
{
    OpSeqActionExecuted::execute();
    BedDevice& target = device();
    sendToDevice(target.getHostPid(), &target, target.getName());
}

std::string BedDeviceAction::printParams(const std::string&)
{
    return ", JobID=" + std::to_string(actionId);
}
