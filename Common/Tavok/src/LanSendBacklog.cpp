/*
 * Holds a connection's receiver back while too many units wait for its sender.
 */
#include "LanSendBacklog.h"

#include "OSUtil.h"
#include "StateWait.h"

void LanSendBacklog::taken()
{
    // fetch_sub returns the count before the step, so only the fall from 65 to 64 wakes the
    // receiver.
    if (count.fetch_sub(1, std::memory_order_relaxed) == LIMIT + 1)
        StateWait::Notify();
}

void LanSendBacklog::waitForRoom() const
{
    if (size() <= LIMIT)
        return;
    (void)StateWait::WaitUntil([this] { return size() <= LIMIT; }, OSUtil::WAIT_INFINITE);
}
