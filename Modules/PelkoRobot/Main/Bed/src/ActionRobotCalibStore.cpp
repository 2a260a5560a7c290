#include "ActionRobotCalibStore.h"

#include "DeviceRobotCalibStore.h"
#include "SignalType.h"

#include <atomic>

TYPED_OBJECT_DEFINE(ActionRobotCalibStore, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionRobotCalibStore", &newTypedObject<ActionRobotCalibStore>)

namespace
{
// Actions are made on the senders' threads.
std::atomic<int32_t> lastActionId{0};
}  // namespace

ActionRobotCalibStore::ActionRobotCalibStore() : BedDeviceAction(++lastActionId) {}

ActionRobotCalibStore::~ActionRobotCalibStore() = default;

BedDevice& ActionRobotCalibStore::device() const
{
    return *DeviceRobotCalibStore::instance();
}
