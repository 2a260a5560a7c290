/*
 * Tracks whether a signal is under way by keeping its sender's pid in sentBy, where 0 means not in
 * use. Send sets the mark, and Finalize and finalizeToSender clear it. Steps that the mark forbids
 * panic with the texts in refusals.
 */
#include "GroupSignal.h"

#include "Assertion.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"

GroupSignal::GroupSignal(const Refusals& refusals) : sentBy(0), reason(0), requester(0), refusals(refusals) {}

bool GroupSignal::isInUse() const
{
    return sentBy != 0;
}

void GroupSignal::Send(int32_t pid)
{
    if (isInUse())
    {
        PANIC(refusals.send);
        return;
    }
    // Set before sending, because the receiver may handle the signal before Send returns.
    sentBy = OSUtil::GetCurrentPid();
    OSUtil::Send(this, pid);
}

void GroupSignal::ReturnToSender()
{
    if (isInUse())
    {
        PANIC(refusals.reply);
        return;
    }
    OSUtil::Reply(this);
}

void GroupSignal::Finalize()
{
    sentBy = 0;
    free();
}

void GroupSignal::checkDelete() const
{
    if (isInUse() && OSUtil::GetCurrentPid() != sentBy)
        PANIC(refusals.remove);
}

void GroupSignal::finalizeToSender()
{
    // A signal that was never sent has no sender to go back to, so it is freed here.
    if (sentBy == 0)
    {
        free();
        return;
    }
    sentBy = 0;
    OSUtil::Reply(this);
}
