#include "OccupyEntry.h"

#include "CmdTableEntry.h"
#include "TextHelper.h"
#include "Trace.h"

#include <algorithm>

namespace
{
// Registered for switching in the trace shell; no line is written under it.
TraceScope entryScope("ParserOccupyEntry");
}  // namespace

OccupyEntry::OccupyEntry(const std::string& name, uint32_t bit) : name(name), bit(bit) {}

void OccupyEntry::occupy(int32_t unit)
{
    occupier = unit;
    setEntriesOccupier(unit);
}

void OccupyEntry::release()
{
    occupier = 0;
    setEntriesOccupier(0);
}

void OccupyEntry::setEntriesOccupier(int32_t unit)
{
    for (CmdTableEntry* entry : entries)
        entry->occupant = unit;
}

bool OccupyEntry::addEntry(CmdTableEntry* entry)
{
    if (std::find(entries.begin(), entries.end(), entry) != entries.end())
        return false;
    entries.push_back(entry);
    return true;
}

bool OccupyEntry::addName(const std::string& instruction)
{
    const std::string upper = ToUpper(instruction);
    for (const CmdTableEntry* entry : entries)
        if (entry->mnemonic.size() == instruction.size() && ToUpper(entry->mnemonic) == upper)
            return false;
    pendingNames.push_back(instruction);
    return true;
}

void OccupyEntry::removeEntriesOf(int32_t pid)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [pid](const CmdTableEntry* entry) { return entry->ownerPid == pid; }),
                  entries.end());
}
