/*
 * Makes an event controller available as the core group "EventController" for as long as its group
 * object exists. A registered maker creates the object from the core setup, of which it uses only
 * the module flag. Construction enters the controller, installs its callbacks and starts it;
 * destruction runs the other way.
 */
#include "EventControllerInstance.h"

#include "EventController.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"

#include <memory>

namespace
{
class InstanceMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup& setup, InitSignal&) override
    {
        return std::make_unique<EventControllerInstance>(setup.moduleLike);
    }
};

// The registrar below receives this object, so it has to be initialised first.
InstanceMaker maker;
const DynamicCoreParts::GroupRegistrar registrar("EventController", maker);
}  // namespace

EventControllerInstance::EventControllerInstance(bool moduleLike) : controller(new EventController())
{
    // Entry, callbacks and group membership all precede Start(), so the controller's process does
    // not run before they are in place.
    EventController::enter(controller);
    EventController::installEventCallbacks();
    if (moduleLike)
        EventController::registerGroupMember(OSUtil::GetCurrentBlock(), GROUP_MODULE);
    controller->Start();
}

EventControllerInstance::~EventControllerInstance()
{
    EventController::leave();
    // Another process, no time limit: the kill is never false.
    if (OSUtil::KillProcess(controller->GetPid(), OSUtil::WAIT_INFINITE))
        delete controller;
}
