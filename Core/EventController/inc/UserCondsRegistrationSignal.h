#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"
#include "UserCondEntry.h"

class DiagBuffer;

// Registers a named condition set with the block's event controller: its entries, the buffer that gets
// a line for every change of an entry (optional, taken over with the set) and four event ids that report
// the set's four active words (0: not reported). A signal for a set that exists already adds its entries
// to it: by index when built with addConditionAt, else after the last. Sent within the program only.
class UserCondsRegistrationSignal : public SigBase
{
    TYPED_OBJECT(UserCondsRegistrationSignal)

public:
    UserCondsRegistrationSignal(const std::string& name, DiagBuffer* callback, int32_t eventId0, int32_t eventId1,
                                int32_t eventId2, int32_t eventId3);
    // Deletes a callback that was not taken.
    ~UserCondsRegistrationSignal() override;

    // Appends (condition, summary bit 0, name).
    void addCondition(uint32_t condition, const std::string& name);
    // Places the entry at index (below 128), padding with empty entries; summaryBit -1: the index,
    // which must then be below 32. An index already in use is fatal.
    void addConditionAt(uint32_t index, uint32_t condition, const std::string& name, int32_t summaryBit = -1);

    const std::string& getName() const { return name; }
    const std::vector<UserCondEntry>& getEntries() const { return entries; }
    bool isIndexed() const { return indexed; }
    const std::array<int32_t, 4>& getEventIds() const { return eventIds; }
    // The callback buffer, which the signal no longer holds.
    DiagBuffer* takeCallback();

private:
    std::string name;
    std::vector<UserCondEntry> entries;
    bool indexed = false;
    DiagBuffer* callback;
    std::array<int32_t, 4> eventIds;
};
