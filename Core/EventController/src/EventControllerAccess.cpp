/*
 * Contributes the core group "EventController", which ties the life of an event controller process
 * to that of the group object. The maker is registered during static initialisation and builds the
 * object when the core asks for it. The constructor then enters and starts the controller, and the
 * destructor withdraws and kills it.
 */
#include "EventControllerAccess.h"

#include "EventController.h"
#include "OSUtil.h"

#include <memory>

namespace
{
class AccessMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup& setup, InitSignal&) override
    {
        return std::make_unique<EventControllerAccess>(setup.moduleLike);
    }
};

// The maker stands before the registrar because objects of one file are initialised in the order
// of their definitions.
AccessMaker maker;
const DynamicCoreParts::GroupRegistrar registrar("EventController", maker);
}  // namespace

EventControllerAccess::EventControllerAccess(bool moduleLike) : controller(new EventController())
{
    EventController::enter(controller);
    EventController::installEventCallbacks();
    if (moduleLike)
        EventController::registerGroupMember(OSUtil::GetCurrentBlock(), GROUP_MODULE);
    controller->Start();
}

EventControllerAccess::~EventControllerAccess()
{
    // The controller is withdrawn before its process is killed, and its memory is freed only after
    // the kill has succeeded.
    EventController::leave();
    // Another process, no time limit: the kill is never false.
    if (OSUtil::KillProcess(controller->GetPid(), OSUtil::WAIT_INFINITE))
        delete controller;
}
