#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OccupyEntry.h"

class CmdTable;
struct CmdTableEntry;

// The 24 occupy classes of one Parser. A holder (the id of a command unit or controller) that occupies
// classes has their commands to itself; the table keeps the occupant field of every command entry of a
// class equal to the class's holder, so the check of an instruction reads only its entry. Every change
// made by occupy, release and releaseHolder is reported as an event ('V', 171, mask of the held classes).
//
// Owned by one Parser and used by its thread; the shell listing reads it from the shell's thread.
class OccupyTable
{
public:
    static constexpr int32_t EVENT_TYPE = 'V';
    static constexpr int32_t EVENT_NUMBER = 171;

    OccupyTable();
    virtual ~OccupyTable();

    bool addClass(const std::string& name, uint32_t id);
    bool findClassByName(const std::string& name);
    bool findClassById(uint32_t id);
    // Joins the command to the class whose id is exactly classId; false (no class) otherwise.
    bool registerCommand(uint32_t classId, CmdTableEntry* entry);
    bool registerCommandByName(const std::string& className, CmdTableEntry* entry);
    bool addInstructionName(const std::string& className, const std::string& instruction);

    // All or nothing: false, and no change, when a class of the mask is held by another holder.
    bool occupy(uint32_t mask, int32_t holder);
    bool release(uint32_t mask, int32_t holder);
    // Without an event.
    bool occupyByName(const std::string& className, int32_t holder);
    bool releaseByName(const std::string& className, int32_t holder);
    // Frees every class of the holder; one event when any was held.
    void releaseHolder(int32_t holder);
    // The classes held by the holder; with 0, those held by anyone.
    uint32_t occupiedMask(int32_t holder) const;
    // Drops the commands of a process that leaves the command table.
    void removeOwner(int32_t pid);
    int32_t classCount() const { return static_cast<int32_t>(classes.size()); }
    // Appends the sorted class listing and the commands without class to the listing lines.
    void buildSummary(const CmdTable& table);

    const std::vector<std::string>& getListingLines() const { return listingLines; }
    const OccupyEntry* getCurrentClass() const { return currentClass < classes.size() ? &classes[currentClass] : nullptr; }
    const std::vector<OccupyEntry>& getClasses() const { return classes; }
    // The listing as forced trace lines, pausing after every 50 lines.
    void dump() const;

private:
    // False when a class of the mask is held by a holder other than holder.
    bool passes(uint32_t mask, int32_t holder) const;
    void sendOccupationEvent() const;

    size_t currentClass = 0;
    std::vector<OccupyEntry> classes;
    std::vector<std::string> listingLines;
};
