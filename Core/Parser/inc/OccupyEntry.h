#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CmdTableEntry;

// One occupy class of a Parser's occupy table: its name, its bit in the class mask, the command unit
// that occupies it (0: free), the command entries of the class (not owned) and the instruction names
// given to the class before any entry with that mnemonic was registered. Occupying or releasing the
// class writes the occupier into the occupant field of every entry of the class, so that the check of
// an instruction reads only its entry. A value; used by the thread of its table.
class OccupyEntry
{
public:
    OccupyEntry() = default;
    OccupyEntry(const std::string& name, uint32_t bit);
    OccupyEntry(const OccupyEntry&) = default;
    OccupyEntry& operator=(const OccupyEntry&) = default;
    virtual ~OccupyEntry() = default;

    const std::string& getName() const { return name; }
    uint32_t getBit() const { return bit; }
    int32_t getOccupier() const { return occupier; }
    const std::vector<std::string>& getPendingNames() const { return pendingNames; }
    const std::vector<CmdTableEntry*>& getEntries() const { return entries; }

    bool isOccupied() const { return occupier != 0; }
    // Free, or occupied by unit.
    bool isAvailableFor(int32_t unit) const { return occupier == 0 || occupier == unit; }
    bool hasBit(uint32_t mask) const { return (mask & bit) != 0; }

    // The class and every entry of it become the unit's.
    void occupy(int32_t unit);
    // The class and every entry of it become free.
    void release();
    // Writes unit (0: none) into every entry's occupant field; the class's own occupier stays.
    void setEntriesOccupier(int32_t unit);
    // Appends the entry unless it is listed already; false then.
    bool addEntry(CmdTableEntry* entry);
    // Appends the name to the pending names unless an entry has it as mnemonic (letter case aside);
    // false then.
    bool addName(const std::string& instruction);
    // Drops the entries whose owner is the process; the others keep their order.
    void removeEntriesOf(int32_t pid);

private:
    std::string name;
    int32_t occupier = 0;
    uint32_t bit = 0;
    std::vector<std::string> pendingNames;
    std::vector<CmdTableEntry*> entries;
};
