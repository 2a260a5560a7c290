/*
 * Stores and looks up a token's entries through keyOf, so that addEntry and match always agree on
 * the key.
 */
#include "TokenActionSet.h"

namespace
{
// A negative index means no argument condition, and its value is dropped: (-3, 9) becomes (-1, 0),
// while (2, 9) stays as it is.
std::pair<int32_t, int32_t> keyOf(int32_t argumentIndex, int32_t argumentValue)
{
    return argumentIndex < 0 ? std::make_pair(-1, 0) : std::make_pair(argumentIndex, argumentValue);
}
}  // namespace

void TokenActionSet::addEntry(int32_t argumentIndex, int32_t argumentValue, int32_t triggerFromCommandUnit,
                              int32_t triggerInternal, int32_t stateId)
{
    entries[keyOf(argumentIndex, argumentValue)] = {triggerFromCommandUnit, triggerInternal, stateId};
}

void TokenActionSet::addStateMachine(int32_t machineId)
{
    stateMachineIds.push_back(machineId);
}

bool TokenActionSet::match(int32_t argumentIndex, int32_t argumentValue, bool fromCommandUnit, Match& found) const
{
    const auto entry = entries.find(keyOf(argumentIndex, argumentValue));
    if (entry == entries.end())
        return false;
    found.trigger = fromCommandUnit ? entry->second.triggerFromCommandUnit : entry->second.triggerInternal;
    found.stateId = entry->second.stateId;
    return true;
}

int32_t TokenActionSet::highestArgumentIndex() const
{
    // The map sorts by argument index first, so the last key holds the largest one.
    return entries.empty() ? -1 : entries.rbegin()->first.first;
}
