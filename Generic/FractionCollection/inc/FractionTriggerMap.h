#pragma once

#include <cstdint>
#include <map>
#include <string>

class DiagBuffer;
class FractionTrigger;

// A named list of fraction triggers ordered by due time (triggers of equal due time in the order they
// were pushed). The map owns the triggers in it; a popped trigger belongs to the caller. Every push and
// removal is entered into the map's diagnostic buffer when one is set. Used on the thread of the
// fraction-collection process that holds it.
class FractionTriggerMap
{
public:
    // The codes of the diagnostic rows.
    static constexpr int32_t ROW_CLEARED = 0;
    static constexpr int32_t ROW_PUSH = 1;
    static constexpr int32_t ROW_POP = 2;
    static constexpr int32_t ROW_POP_BY_NUMBER = 3;
    static constexpr int32_t ROW_POP_BY_TYPE = 4;
    static constexpr int32_t ROW_POP_DUE = 5;
    static constexpr int32_t ROW_POP_END_OF_FRACTION = 6;

    explicit FractionTriggerMap(const std::string& name);
    virtual ~FractionTriggerMap();
    FractionTriggerMap(const FractionTriggerMap&) = delete;
    FractionTriggerMap& operator=(const FractionTriggerMap&) = delete;

    // Takes the trigger, keyed by its due time as it is now.
    void pushTrigger(FractionTrigger* trigger);
    // The first trigger; none when the map is empty.
    FractionTrigger* popTrigger();
    // The first trigger with that number, or of that type; none when there is none.
    FractionTrigger* popTriggerByNumber(int32_t trigNum);
    FractionTrigger* popTriggerByType(int32_t trigType);
    // The first trigger when its due value has come by now (a negative now counts as 0); else none.
    FractionTrigger* popDueTrigger(double now);
    // The first manual end, else time-table end, else GPIO end, else end-of-peak trigger; none without.
    FractionTrigger* popEndOfFractionTrigger();
    // Deletes every trigger except trigger-mode updates at once; all not 1 also keeps the move home and
    // the triggers of a run's and an analysis's end.
    void clearList(int32_t all);
    std::string printList() const;

    size_t size() const { return triggers.size(); }
    const std::string& getName() const { return name; }
    // The buffer is not the map's; deleteDiagBuffer deletes it.
    void setDiagBuffer(DiagBuffer* buffer) { diagBuffer = buffer; }
    void deleteDiagBuffer();

private:
    using Triggers = std::multimap<double, FractionTrigger*>;

    FractionTrigger* take(Triggers::iterator position, int32_t rowCode, const char* what);
    Triggers::iterator findType(int32_t trigType);
    void enterRow(int32_t rowCode, const FractionTrigger& trigger, int32_t delayMode, double delay);

    Triggers triggers;
    DiagBuffer* diagBuffer = nullptr;
    std::string name;
};
