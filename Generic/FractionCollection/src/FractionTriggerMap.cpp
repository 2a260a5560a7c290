/*
 * Keeps triggers in a multimap keyed by due time and hands them out by position, number, type or
 * due value. The pop methods differ in how they find an entry; take() then does the removal, the
 * trace and the diagnostic row for all of them, and with it ownership leaves the map. Triggers
 * that are not popped are deleted by clearList() or the destructor, which also sends any
 * completion sync they hold.
 */
#include "FractionTriggerMap.h"

#include "DiagBuffer.h"
#include "FractionTrigger.h"
#include "Trace.h"

#include <algorithm>
#include <sstream>

namespace
{
TraceScope mapScope("FractionTriggerMap");

// With all at 0 a stop-run trigger stays and a start-run trigger goes; with all at 1 both go.
bool keptByClear(int32_t trigType, int32_t all)
{
    if (trigType == FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE)
        return true;
    if (all == 1)
        return false;
    for (int32_t kept : {FractionTrigger::TRIG_TYPE_MOVE_TO_HOME, FractionTrigger::TRIG_TYPE_STOP_RUN,
                         FractionTrigger::TRIG_TYPE_POST_STOP_RUN, FractionTrigger::TRIG_TYPE_END_ANALYSIS,
                         FractionTrigger::TRIG_TYPE_POST_END_ANALYSIS})
        if (trigType == kept)
            return true;
    return false;
}
}  // namespace

FractionTriggerMap::FractionTriggerMap(const std::string& name) : name(name) {}

FractionTriggerMap::~FractionTriggerMap()
{
    for (auto& [key, trigger] : triggers)
        delete trigger;
}

void FractionTriggerMap::deleteDiagBuffer()
{
    delete diagBuffer;
    // Without the reset, enterRow() would go on writing to the deleted buffer.
    diagBuffer = nullptr;
}

// Delay mode and delay are passed in instead of being read from the trigger because the rows for
// removals carry 0 for both.
void FractionTriggerMap::enterRow(int32_t rowCode, const FractionTrigger& trigger, int32_t delayMode, double delay)
{
    if (diagBuffer != nullptr)
        diagBuffer->enter(nullptr, rowCode, trigger.getTrigNum(),
                          FractionTrigger::getTriggerTypeString(trigger.getTrigType()).c_str(), delayMode, delay);
}

// The trigger must not be null. Its key is fixed here, so a later setDueTime() does not move it in
// the list. One without a due time has the key NOT_SET and sorts behind those with an ordinary
// time.
void FractionTriggerMap::pushTrigger(FractionTrigger* trigger)
{
    TRACE_STREAM(mapScope, 1, "FractionTriggerMap( " << name << " )::pushTrigger(): " << trigger->toString());
    enterRow(ROW_PUSH, *trigger, trigger->getDelayMode(), trigger->getDelay());
    // Equal keys: a multimap inserts after the equal ones already there.
    triggers.emplace(trigger->getDueTime(), trigger);
}

FractionTrigger* FractionTriggerMap::take(Triggers::iterator position, int32_t rowCode, const char* what)
{
    // Lets callers pass the result of a search, or begin() of an empty map, without checking it
    // first.
    if (position == triggers.end())
        return nullptr;
    // The pointer has to be read before the erase, which makes the iterator invalid.
    FractionTrigger* trigger = position->second;
    triggers.erase(position);
    TRACE_STREAM(mapScope, 1, "FractionTriggerMap( " << name << what << trigger->toString());
    enterRow(rowCode, *trigger, 0, 0.0);
    return trigger;
}

FractionTriggerMap::Triggers::iterator FractionTriggerMap::findType(int32_t trigType)
{
    // The walk follows the keys, so among several triggers of one type the earliest is found.
    return std::find_if(triggers.begin(), triggers.end(),
                        [&](const auto& entry) { return entry.second->getTrigType() == trigType; });
}

FractionTrigger* FractionTriggerMap::popTrigger()
{
    return take(triggers.begin(), ROW_POP, " )::popTrigger(): ");
}

FractionTrigger* FractionTriggerMap::popTriggerByNumber(int32_t trigNum)
{
    // The map is sorted by time, so finding a number takes a walk through the entries.
    auto found = std::find_if(triggers.begin(), triggers.end(),
                              [&](const auto& entry) { return entry.second->getTrigNum() == trigNum; });
    return take(found, ROW_POP_BY_NUMBER, " )::popTrigger(): ");
}

FractionTrigger* FractionTriggerMap::popTriggerByType(int32_t trigType)
{
    return take(findType(trigType), ROW_POP_BY_TYPE, " )::popTrigger: ");
}

FractionTrigger* FractionTriggerMap::popDueTrigger(double now)
{
    // The empty test must come first, as begin() of an empty map cannot be dereferenced. A due
    // value equal to now has come: at now = -1, counted as 0, a trigger due at 0.0 is popped and
    // one due at 0.5 stays.
    if (triggers.empty() || triggers.begin()->second->getDue() > std::max(now, 0.0))
        return nullptr;
    return take(triggers.begin(), ROW_POP_DUE, " )::popTrigger: ");
}

FractionTrigger* FractionTriggerMap::popEndOfFractionTrigger()
{
    // The order of the types decides before the due time does: a manual end due at 5.0 is popped
    // ahead of a GPIO end due at 1.0.
    for (int32_t trigType : {FractionTrigger::TRIG_TYPE_MAN_EOF, FractionTrigger::TRIG_TYPE_MAN_TT_EOF,
                             FractionTrigger::TRIG_TYPE_GPIO_EOF, FractionTrigger::TRIG_TYPE_PDET_EOP})
    {
        auto found = findType(trigType);
        if (found != triggers.end())
            return take(found, ROW_POP_END_OF_FRACTION, " )::popEndOfFractionTrigger: ");
    }
    return nullptr;
}

void FractionTriggerMap::clearList(int32_t all)
{
    TRACE_STREAM(mapScope, 1, "FractionTriggerMap( " << name << " )::clearList(): " << triggers.size() << "entries");
    // One walk: removing an entry leaves the order of the others as it was, so the walk need not start
    // again at the first entry.
    for (auto entry = triggers.begin(); entry != triggers.end();)
    {
        if (keptByClear(entry->second->getTrigType(), all))
        {
            ++entry;
            continue;
        }
        // The row reads the trigger's number and type, so it has to be entered before the delete.
        enterRow(ROW_CLEARED, *entry->second, 0, 0.0);
        delete entry->second;
        // The erase returns the following entry; incrementing the erased iterator instead would be
        // undefined.
        entry = triggers.erase(entry);
    }
}

std::string FractionTriggerMap::printList() const
{
    std::ostringstream text;
    text << "FractionTriggerMap( " << name << " ):";
    if (triggers.empty())
        text << " is empty!";
    for (const auto& [key, trigger] : triggers)
        text << "    \n" << trigger->getTrigNum() << "  " << trigger->toString();
    return text.str();
}
