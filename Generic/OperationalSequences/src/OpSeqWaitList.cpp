/*
 * Keeps the waiting actions with their remaining time, counted down in steps of one period.
 */
#include "OpSeqWaitList.h"

#include "OpSeqActionWait.h"

OpSeqWaitList::OpSeqWaitList(uint32_t periodMs) : period(periodMs) {}

void OpSeqWaitList::add(OpSeqActionWait* action)
{
    waiting.push_back({action->getWaitTime(), action});
}

std::vector<OpSeqActionWait*> OpSeqWaitList::tick()
{
    std::vector<OpSeqActionWait*> due;
    for (auto it = waiting.begin(); it != waiting.end();)
    {
        // With a period of 100, a wait of 250 goes to 150, then 50, and is due on the third tick.
        // A wait of 200 goes to 100, then 0, and is also due on the third, because the first tick
        // may come right after the add.
        if (it->remaining >= period)
        {
            it->remaining -= period;
            ++it;
            continue;
        }
        due.push_back(it->action);
        // erase gives the next position, so the iterator is not advanced here.
        it = waiting.erase(it);
    }
    return due;
}

std::vector<OpSeqActionWait*> OpSeqWaitList::takeAbortable()
{
    std::vector<OpSeqActionWait*> taken;
    for (auto it = waiting.begin(); it != waiting.end();)
    {
        if (it->action->getCookie().getMode() == OpSeqCookie::MODE_ATOMIC_RUNNING)
        {
            ++it;
            continue;
        }
        taken.push_back(it->action);
        it = waiting.erase(it);
    }
    return taken;
}

std::vector<std::string> OpSeqWaitList::dumpLines() const
{
    std::vector<std::string> lines;
    for (const Entry& entry : waiting)
        lines.push_back(std::to_string(lines.size()) + ": " + std::to_string(entry.action->getWaitTime()) + "ms " +
                        std::to_string(entry.remaining) + "ms left.");
    return lines;
}
