/*
 * Collects the entries of one condition set, either appended in order or placed at chosen
 * positions, together with its event ids and callback buffer. The signal owns the buffer until
 * takeCallback hands it over.
 */
#include "UserCondsRegistrationSignal.h"

#include "Assertion.h"
#include "DiagBuffer.h"
#include "SignalType.h"
#include "UserConds.h"

TYPED_OBJECT_DEFINE(UserCondsRegistrationSignal, SigBase, SignalType::KIND_SIGNAL, "UserCondsRegistrationSignal")

UserCondsRegistrationSignal::UserCondsRegistrationSignal(const std::string& name, DiagBuffer* callback, int32_t eventId0,
                                                         int32_t eventId1, int32_t eventId2, int32_t eventId3)
    : name(name), callback(callback), eventIds{eventId0, eventId1, eventId2, eventId3}
{
}

UserCondsRegistrationSignal::~UserCondsRegistrationSignal()
{
    // Null after takeCallback, so a buffer that was handed over is not deleted here.
    delete callback;
}

void UserCondsRegistrationSignal::addCondition(uint32_t condition, const std::string& entryName)
{
    if (entries.size() >= UserConds::MAX_ENTRIES)
    {
        PANIC("UserConditions: position out of range. Not allowed.");
        return;
    }
    // Entries added this way all have summary bit 0.
    entries.push_back({condition, 0, entryName});
}

void UserCondsRegistrationSignal::addConditionAt(uint32_t index, uint32_t condition, const std::string& entryName,
                                                 int32_t summaryBit)
{
    if (index >= UserConds::MAX_ENTRIES)
    {
        PANIC("UserConditions: position out of range. Not allowed.");
        return;
    }
    indexed = true;
    if (summaryBit == -1)
    {
        if (index >= 32)
            PANIC("no position in 1st 32 bits set for condition > 32");
        // Without a summary bit of its own, an entry uses its position: index 5 gives bit 5.
        summaryBit = static_cast<int32_t>(index);
    }
    // Fills the gap with empty entries, whose condition 0 marks them as free: index 5 in an empty
    // list gives six entries, of which 0 to 4 stay unused.
    if (entries.size() < index + 1)
        entries.resize(index + 1);
    if (entries[index].condition != 0)
        PANIC("UserConditions: position is already in use. Not allowed.");
    entries[index] = {condition, summaryBit, entryName};
}

DiagBuffer* UserCondsRegistrationSignal::takeCallback()
{
    DiagBuffer* taken = callback;
    callback = nullptr;
    return taken;
}
