// The static core's part "EventControllerFlags": its block is marked a sender to the event controllers
// of group 1.
#include "DynamicCoreParts.h"
#include "EventController.h"
#include "OSUtilProcessInfo.h"

#include <memory>

namespace
{
// The static core's processes send to the event controllers of group 1 (the remote line's triggers).
class GroupSenderFlag final : public DynamicCoreGroup
{
};

class GroupSenderFlagMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup&, InitSignal&) override
    {
        EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 1);
        return std::make_unique<GroupSenderFlag>();
    }
};

GroupSenderFlagMaker groupSenderFlagMaker;
const DynamicCoreParts::GroupRegistrar groupSenderFlagRegistrar("EventControllerFlags", groupSenderFlagMaker);
}  // namespace
