#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class OpSeqActionWait;

// The waiting list of the wait device: each wait with the milliseconds it still has to wait, in order
// of arrival, counted down one period per tick. It holds the actions but never sends them: the device
// finishes what the list hands out. Used by the wait device's thread only.
class OpSeqWaitList
{
public:
    struct Entry
    {
        uint32_t remaining;
        OpSeqActionWait* action;
    };

    explicit OpSeqWaitList(uint32_t periodMs);

    void add(OpSeqActionWait* action);
    // One tick: entries with a period or more left lose a period; the others are due and leave the
    // list, in order of arrival.
    std::vector<OpSeqActionWait*> tick();
    // Takes out every wait that is not of a running atomic sequence, in list order.
    std::vector<OpSeqActionWait*> takeAbortable();
    // The dump lines after the heading: "i: <wait>ms <remaining>ms left.".
    std::vector<std::string> dumpLines() const;
    const std::list<Entry>& entries() const { return waiting; }

private:
    uint32_t period;
    std::list<Entry> waiting;
};
