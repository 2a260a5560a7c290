#include "USBDeviceManager.h"

#include "DQNClientSignals.h"
#include "EventController.h"
#include "MultiCoreManagement.h"
#include "ServiceSlot.h"
#include "USBDeviceManagerMaker.h"

#include <memory>

namespace
{
constexpr int32_t EVENT_TYPE = 'V';

// The module's manager for the static core.
class Maker final : public USBDeviceManagerMaker
{
public:
    std::unique_ptr<USBDeviceManagerBaseKestra> createUsbDeviceManager() override
    {
        return std::make_unique<USBDeviceManager>();
    }
};

Maker maker;
const ServiceSlot<USBDeviceManagerMaker>::Registrar makerRegistrar(maker);
}  // namespace

void USBDeviceManager::DriveArrived(int32_t first, int32_t second)
{
    EventController::sendTriggerToGroup(GROUP, TRIGGER_ARRIVED);
    USBDeviceManagerBaseKestra::DriveArrived(first, second);
}

void USBDeviceManager::DriveRemoved()
{
    EventController::sendTriggerToGroup(GROUP, TRIGGER_REMOVED);
    USBDeviceManagerBaseKestra::DriveRemoved();
}

void USBDeviceManager::AccessFailed()
{
    EventController::sendTriggerToGroup(GROUP, TRIGGER_ACCESS_FAILED);
    EventController::sendEventToGroup(GROUP, EVENT_TYPE, EVENT_ACCESS_FAILED, 0, 0, 0);
    USBDeviceManagerBaseKestra::AccessFailed();
}

bool USBDeviceManager::HostedDeviceArrived(const char* type, const char* serial)
{
    GetCoreManagement().ClientInfo(DQNClientInfoKind::DEVICE_CAME, type, serial);
    return true;
}

bool USBDeviceManager::HostedDeviceRemoved(const char* type, const char* serial)
{
    GetCoreManagement().ClientInfo(DQNClientInfoKind::DEVICE_WENT, type, serial);
    return true;
}
