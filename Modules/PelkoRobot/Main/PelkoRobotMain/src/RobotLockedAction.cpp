#include "RobotLockedAction.h"

#include "DeviceBedControl.h"
#include "DeviceTransport.h"
#include "DeviceZAxis.h"
#include "OpSeqActionLocked.h"
#include "RobotLockedActionMaker.h"
#include "ServiceSlot.h"

namespace
{
constexpr uint32_t TRANSPORT = 1u << 0;
constexpr uint32_t BED_CONTROL = 1u << 2;

class Maker final : public RobotLockedActionMaker
{
public:
    OpSeqActionLocked* create(uint32_t mask, const char* name) override { return createRobotLockedAction(mask, name); }
};

Maker maker;
const ServiceSlot<RobotLockedActionMaker>::Registrar makerRegistrar(maker);
}  // namespace

OpSeqActionLocked* createRobotLockedAction(uint32_t mask, const char* name)
{
    auto* action = new OpSeqActionLocked(false, name);
    if ((mask & TRANSPORT) != 0)
    {
        action->addLock(&DeviceTransport::instance(), 0);
        action->addLock(&DeviceZAxis::instance(), 0);
    }
    // The sampler's valves (bit 4) join with the sampler's sources; until then their bit locks nothing.
    if ((mask & BED_CONTROL) != 0)
        action->addLock(DeviceBedControl::instance(), 0);
    return action;
}
