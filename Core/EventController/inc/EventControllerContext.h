#pragma once

#include "Conditions.h"

class EventController;

// What the controller hands to every action, rule and machine it runs: itself (for internal triggers)
// and its condition set.
struct EventControllerContext
{
    EventController* controller = nullptr;
    Conditions* conditions = nullptr;
};
