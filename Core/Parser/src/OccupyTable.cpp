#include "OccupyTable.h"

#include "CmdTable.h"
#include "EventSignal.h"
#include "OSUtilClock.h"
#include "TextHelper.h"
#include "Trace.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace
{
// Registered for switching in the trace shell; no line is written under it.
TraceScope tableScope("ParserOccupyTable");

const char* const DASHES = "-----------------------------------------";
constexpr size_t LISTING_SYNTAX_OFFSET = 13;  // "0x%08lx - " is 13 characters

struct ClassRow
{
    const char* name;
    uint32_t id;
};

const ClassRow CLASSES[] = {
    {"Class None", 0x0},
    {"Query", 0x1},
    {"Others", 0x2},
    {"Parameter Homevalues", 0x4},
    {"System Variables", 0x8},
    {"Time tables", 0x10},
    {"Method Handling Instructions", 0x20},
    {"'unused'", 0x40},
    {"Cosy lists", 0x80},
    {"Communication settings", 0x100},
    {"Boot", 0x200},
    {"Non Officials", 0x400},
    {"Starts", 0x800},
    {"Stops", 0x1000},
    {"Instrument ID", 0x2000},
    {"Control", 0x4000},
    {"On/Off", 0x8000},
    {"File/Data", 0x10000},
    {"EMF Counters", 0x20000},
    {"Rawdata", 0x40000},
    {"Calibration", 0x80000},
    {"Maintenance", 0x100000},
    {"Miscellaneous", 0x200000},
    {"Tags", 0x400000},
};

std::string hexId(uint32_t id)
{
    return TraceFormat("0x%08lx", static_cast<unsigned long>(id));
}
}  // namespace

OccupyTable::OccupyTable()
{
    for (const ClassRow& row : CLASSES)
        addClass(row.name, row.id);
}

OccupyTable::~OccupyTable() = default;

bool OccupyTable::addClass(const std::string& name, uint32_t id)
{
    for (const OccupyEntry& entry : classes)
        if (entry.getName() == name)
            return false;
    classes.emplace_back(name, id);
    return true;
}

bool OccupyTable::findClassByName(const std::string& name)
{
    for (size_t i = 0; i < classes.size(); ++i)
        if (classes[i].getName() == name)
        {
            currentClass = i;
            return true;
        }
    return false;
}

bool OccupyTable::findClassById(uint32_t id)
{
    for (size_t i = 0; i < classes.size(); ++i)
        if (classes[i].getBit() == id)
        {
            currentClass = i;
            return true;
        }
    return false;
}

bool OccupyTable::registerCommand(uint32_t classId, CmdTableEntry* entry)
{
    if (entry == nullptr || !findClassById(classId))
        return false;
    OccupyEntry& occupyClass = classes[currentClass];
    // A command that joins a held class is held with it.
    if (occupyClass.addEntry(entry))
        entry->occupant = occupyClass.getOccupier();
    listingLines.push_back(hexId(occupyClass.getBit()) + " - " + entry->syntaxText);
    return true;
}

bool OccupyTable::registerCommandByName(const std::string& className, CmdTableEntry* entry)
{
    return findClassByName(className) && registerCommand(classes[currentClass].getBit(), entry);
}

bool OccupyTable::addInstructionName(const std::string& className, const std::string& instruction)
{
    return findClassByName(className) && classes[currentClass].addName(instruction);
}

bool OccupyTable::passes(uint32_t mask, int32_t holder) const
{
    for (const OccupyEntry& entry : classes)
        if (entry.hasBit(mask) && !entry.isAvailableFor(holder))
            return false;
    return true;
}

void OccupyTable::sendOccupationEvent() const
{
    EventSignal::sendEvent(EVENT_TYPE, EVENT_NUMBER, static_cast<int32_t>(occupiedMask(0)), 0, 0, false);
}

bool OccupyTable::occupy(uint32_t mask, int32_t holder)
{
    if (!passes(mask, holder))
        return false;
    for (OccupyEntry& entry : classes)
        if (entry.hasBit(mask))
            entry.occupy(holder);
    sendOccupationEvent();
    return true;
}

bool OccupyTable::release(uint32_t mask, int32_t holder)
{
    if (!passes(mask, holder))
        return false;
    for (OccupyEntry& entry : classes)
        if (entry.hasBit(mask))
            entry.release();
    sendOccupationEvent();
    return true;
}

bool OccupyTable::occupyByName(const std::string& className, int32_t holder)
{
    if (holder == 0 || !findClassByName(className))
        return false;
    OccupyEntry& entry = classes[currentClass];
    if (!entry.isOccupied())
        entry.occupy(holder);
    return entry.getOccupier() == holder;
}

bool OccupyTable::releaseByName(const std::string& className, int32_t holder)
{
    if (holder == 0 || !findClassByName(className))
        return false;
    OccupyEntry& entry = classes[currentClass];
    if (entry.getOccupier() != holder)
        return false;
    entry.release();
    return true;
}

void OccupyTable::releaseHolder(int32_t holder)
{
    bool released = false;
    for (OccupyEntry& entry : classes)
        if (holder != 0 && entry.getOccupier() == holder)
        {
            entry.release();
            released = true;
        }
    if (released)
        sendOccupationEvent();
}

uint32_t OccupyTable::occupiedMask(int32_t holder) const
{
    uint32_t mask = 0;
    for (const OccupyEntry& entry : classes)
        if (holder == 0 ? entry.isOccupied() : entry.getOccupier() == holder)
            mask |= entry.getBit();
    return mask;
}

void OccupyTable::removeOwner(int32_t pid)
{
    for (OccupyEntry& entry : classes)
        entry.removeEntriesOf(pid);
}

void OccupyTable::buildSummary(const CmdTable& table)
{
    // The syntaxes the class lines list, looked up once per command instead of a pass over every line.
    std::unordered_set<std::string_view> listed;
    for (const std::string& line : listingLines)
    {
        if (line.size() >= LISTING_SYNTAX_OFFSET)
            listed.insert(std::string_view(line).substr(LISTING_SYNTAX_OFFSET));
    }
    std::vector<std::string> withoutClass;
    for (int32_t i = 1; i <= table.count(); ++i)
    {
        const std::string& syntax = table.getSyntaxText(i);
        if (listed.count(syntax) == 0)
            withoutClass.push_back(syntax);
    }
    std::sort(listingLines.begin(), listingLines.end());
    if (!withoutClass.empty())
    {
        listingLines.push_back("instructions without occupy-class:");
        listingLines.push_back(DASHES);
        listingLines.insert(listingLines.end(), withoutClass.begin(), withoutClass.end());
    }
    listingLines.push_back("Occupy Classes:");
    listingLines.push_back("class-id     class-name");
    listingLines.push_back(DASHES);
    std::vector<std::string> classLines;
    for (const OccupyEntry& entry : classes)
        classLines.push_back(hexId(entry.getBit()) + ":  " + entry.getName());
    std::sort(classLines.begin(), classLines.end());
    listingLines.insert(listingLines.end(), classLines.begin(), classLines.end());
}

void OccupyTable::dump() const
{
    if (listingLines.empty())
        return;
    TRACE_FORCE_STREAM("Occupy Table dump:");
    TRACE_FORCE_STREAM("class-id     instruction");
    TRACE_FORCE_STREAM(DASHES);
    size_t written = 0;
    for (const std::string& line : listingLines)
    {
        TRACE_FORCE_STREAM(line);
        if (++written % 50 == 0)
            OSUtil::Delay(100);
    }
}
