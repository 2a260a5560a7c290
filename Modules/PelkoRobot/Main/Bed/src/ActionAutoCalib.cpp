#include "ActionAutoCalib.h"

#include "DeviceAutoCalib.h"
#include "SignalType.h"

#include <atomic>

TYPED_OBJECT_DEFINE(ActionAutoCalib, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionAutoCalib", &newTypedObject<ActionAutoCalib>)

namespace
{
// Actions are made on the senders' threads.
std::atomic<int32_t> lastActionId{0};
}  // namespace

ActionAutoCalib::ActionAutoCalib() : BedDeviceAction(++lastActionId) {}

ActionAutoCalib::~ActionAutoCalib() = default;

BedDevice& ActionAutoCalib::device() const
{
    return *DeviceAutoCalib::instance();
}
