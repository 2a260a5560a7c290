/*
 * Drives a list element from a table of rows. An arrival is looked up with the element's current
 * state and sub-state; the row found gives an action, new values and the element to go to next.
 * Only execute() brings a list and hands that index on; the sync and counter entries pass no list
 * and drop the index.
 */
#include "TableElement.h"

#include "CosyList.h"

#include <cstdio>

const TableElement::Transition* TableElement::find(int32_t arrival) const
{
    // The first match wins, so a narrow row must stand before an ANY row that covers it too.
    for (size_t index = 0; index < count; ++index)
    {
        const Transition& row = rows[index];
        if (row.arrival == arrival && (row.state == ANY || row.state == state) &&
            (row.subState == ANY || row.subState == subState))
            return &row;
    }
    return nullptr;
}

int32_t TableElement::apply(int32_t arrival, CosyList* list)
{
    const Transition* row = find(arrival);
    if (row == nullptr)
        return self;
    if (row->action != NO_ACTION)
        act(row->action, list);
    if (row->newState != KEEP)
        state = row->newState;
    if (row->newSubState != KEEP)
        subState = row->newSubState;
    if (row->newError != KEEP)
        error = row->newError;
    switch (row->step)
    {
    case NEXT: return next;
    case ERROR_ELEMENT: return 0;
    case FIRST: return 1;
    // This step dereferences list, so it belongs only in rows whose arrival brings one. The states
    // pass through locals and are written back after the call.
    case ABORT: {
        int32_t nextIndex = 0;
        int32_t newState = state;
        int32_t newSubState = subState;
        abortList(*list, nextIndex, newState, newSubState, 1);
        state = newState;
        subState = newSubState;
        return nextIndex;
    }
    default: return self;
    }
}

int32_t TableElement::execute(CosyList& list)
{
    return apply(EXECUTE, &list);
}

void TableElement::syncAvailable(bool available, int32_t)
{
    // A wait given back unfulfilled carries no news.
    if (available)
        (void)apply(SYNC_AVAILABLE, nullptr);
}

void TableElement::checkSync(bool available)
{
    (void)apply(available ? CHECK_AVAILABLE : CHECK_MISSING, nullptr);
}

void TableElement::counterDecremented(DecCounter&)
{
    (void)apply(DECREMENTED, nullptr);
}

void TableElement::dump(std::string& out) const
{
    char line[64];
    std::snprintf(line, sizeof line, " : self=%i, next=%i\n", static_cast<int>(self), static_cast<int>(next));
    appendIndent(out);
    out += text + line;
}
