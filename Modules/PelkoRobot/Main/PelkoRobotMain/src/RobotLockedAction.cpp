#include "RobotLockedAction.h"

#include "DeviceBedControl.h"
#include "OpSeqActionLocked.h"
#include "RobotLockedActionMaker.h"
#include "ServiceSlot.h"

namespace
{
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
    // The transport and the Z-axis devices (bit 0) and the sampler's valves (bit 4) join the module with
    // their own sources; until then their bits lock nothing.
    if ((mask & BED_CONTROL) != 0)
        action->addLock(DeviceBedControl::instance(), 0);
    return action;
}
