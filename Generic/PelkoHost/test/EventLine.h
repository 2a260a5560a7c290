#pragma once

#include "RunningHost.h"

#include <regex>
#include <string>

// Reads the event unit until an event line matches the pattern: true when one does before the unit falls
// silent. Each read grants the unit its next answer.
inline bool NextEvent(HostController& controller, uint16_t events, const std::string& pattern)
{
    const std::regex line(pattern);
    for (;;)
    {
        controller.Send(TavokGrant(events));
        const std::string unit = controller.AnswerOn(events);
        if (unit.empty())
            return false;
        if (std::regex_search(unit, line))
            return true;
    }
}
