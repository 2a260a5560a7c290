#include "ActionBedControl.h"

#include "DeviceBedControl.h"
#include "SignalType.h"

#include <atomic>

TYPED_OBJECT_DEFINE(ActionBedControl, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionBedControl", &newTypedObject<ActionBedControl>)

namespace
{
// Actions are made on the senders' threads.
std::atomic<int32_t> lastActionId{0};
}  // namespace

ActionBedControl::ActionBedControl() : BedDeviceAction(++lastActionId) {}

ActionBedControl::~ActionBedControl() = default;

BedDevice& ActionBedControl::device() const
{
    return *DeviceBedControl::instance();
}
