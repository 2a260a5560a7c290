#pragma once

#include <cstddef>
#include <cstdint>

#include "ListElement.h"

// An element whose behaviour is a table: for each (state, sub-state, arriving signal) the action to
// take, the state it leads to and, for a step, the element that runs next. The first row that matches
// counts; an arrival that matches no row changes nothing.
class TableElement : public ListElement
{
public:
    enum Arrival : int32_t
    {
        EXECUTE,
        SYNC_AVAILABLE,
        CHECK_AVAILABLE,
        CHECK_MISSING,
        DECREMENTED,
    };
    // What a step returns.
    enum Step : int32_t
    {
        NO_STEP,  // the row of an answer
        NEXT,
        SELF,
        ERROR_ELEMENT,  // index 0
        FIRST,          // index 1: the list runs again from its beginning
        ABORT,          // abortList with error 1
    };
    static constexpr int32_t ANY = -1;
    static constexpr int32_t KEEP = -1;
    // The element's own actions, by number; 0 is none.
    static constexpr int32_t NO_ACTION = 0;

    struct Transition
    {
        int32_t state;
        int32_t subState;
        int32_t arrival;
        int32_t action;
        int32_t newState;
        int32_t newSubState;
        int32_t newError;
        int32_t step;
    };

    TableElement(const Transition* rows, size_t count) : rows(rows), count(count) {}

    int32_t execute(CosyList& list) override;
    void syncAvailable(bool available, int32_t sync) override;
    void checkSync(bool available) override;
    void counterDecremented(DecCounter& signal) override;
    void dump(std::string& out) const override;

    // The row that an arrival in the current state takes; none when no row matches.
    const Transition* find(int32_t arrival) const;

protected:
    // Carries out one of the element's actions (list is null for an answer).
    virtual void act(int32_t action, CosyList* list) = 0;
    // For a kind whose line picks one of several tables.
    void useTable(const Transition* table, size_t rowCount)
    {
        rows = table;
        count = rowCount;
    }

private:
    int32_t apply(int32_t arrival, CosyList* list);

    const Transition* rows;
    size_t count;
};
