#pragma once

#include <cstdint>

#include "DynamicCoreParts.h"

class EventController;

// The owner of a block's event controller: it creates the block's "EventController" process, enters it in
// the block map, installs the send callbacks of the events, makes a module-like core a member of group 1
// and starts the controller; deleting it ends the controller and takes it out of the map.
//
// Made and deleted on the thread of the core's manager, in the core's block.
class EventControllerInstance : public DynamicCoreGroup
{
public:
    // The group of the module-like cores (core types 4 and 7).
    static constexpr uint32_t GROUP_MODULE = 1;

    explicit EventControllerInstance(bool moduleLike);
    ~EventControllerInstance() override;

    EventController* getController() const { return controller; }

private:
    EventController* controller;
};
