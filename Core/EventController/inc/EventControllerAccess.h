#pragma once

#include <cstdint>

#include "DynamicCoreParts.h"

class EventController;

// The dynamic core's hold on its event controller: it creates the block's "EventController" process,
// enters it in the block map, makes a module-like core a member of group 1 and starts the controller;
// deleting it ends the controller and takes it out of the map.
//
// Made and deleted on the thread of the core's manager, in the core's block.
class EventControllerAccess : public DynamicCoreGroup
{
public:
    // The group of the module-like cores (core types 4 and 7).
    static constexpr uint32_t GROUP_MODULE = 1;

    explicit EventControllerAccess(bool moduleLike);
    ~EventControllerAccess() override;

    EventController* getController() const { return controller; }

private:
    EventController* controller;
};
