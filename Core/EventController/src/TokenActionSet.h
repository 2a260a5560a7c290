#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// What the controller does with the commands of one token: entries keyed by (argument index, value),
// (-1, 0) for the entry without argument condition, each with a trigger per origin and the state whose
// entry completes the command (0: none); and the machines whose status values the token reports.
class TokenActionSet
{
public:
    struct Match
    {
        int32_t trigger = 0;
        int32_t stateId = 0;
    };

    // Replaces an entry of the same key.
    void addEntry(int32_t argumentIndex, int32_t argumentValue, int32_t triggerFromCommandUnit,
                  int32_t triggerInternal, int32_t stateId);
    void addStateMachine(int32_t machineId);
    // False when no entry has the key.
    bool match(int32_t argumentIndex, int32_t argumentValue, bool fromCommandUnit, Match& found) const;
    const std::vector<int32_t>& getStateMachines() const { return stateMachineIds; }
    // The largest argument index of an entry; -1 when there is none.
    int32_t highestArgumentIndex() const;

private:
    struct Entry
    {
        int32_t triggerFromCommandUnit;
        int32_t triggerInternal;
        int32_t stateId;
    };

    std::map<std::pair<int32_t, int32_t>, Entry> entries;
    std::vector<int32_t> stateMachineIds;
};
