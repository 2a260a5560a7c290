#include "BroadcastGroup.h"

#include "AbortSignal.h"
#include "BroadcastSignal.h"
#include "HexPid.h"
#include "OSUtilSignal.h"
#include "Trace.h"

namespace
{
TraceScope requestScope("Broadcast_GroupRequest");
TraceScope collectScope("Broadcast_GroupCollectEnd");
TraceScope doneScope("Broadcast_GroupDone");

GroupSignal* newBegin(int32_t group)
{
    if (group == BroadcastGroup::ABORT_GROUP)
        return new AbortBegin();
    return new BroadcastBegin(group);
}

GroupSignal* newEnd(int32_t group)
{
    if (group == BroadcastGroup::ABORT_GROUP)
        return new AbortEnd();
    return new BroadcastEnd(group);
}

GroupSignal* newDone(int32_t group)
{
    if (group == BroadcastGroup::ABORT_GROUP)
        return new AbortDone();
    return new BroadcastDone(group);
}
}  // namespace

BroadcastGroup::BroadcastGroup(int32_t id) : id(id), active(false) {}

const char* BroadcastGroup::kind() const
{
    return id == ABORT_GROUP ? "Abort" : "Broadcast";
}

void BroadcastGroup::Register(int32_t pid, bool fast)
{
    members[pid] = Member{0, fast};
}

void BroadcastGroup::Deregister(int32_t pid)
{
    members.erase(pid);
    finishWhenComplete();
}

void BroadcastGroup::Distribute(uint32_t reason, int32_t requester)
{
    TRACE_STREAM(requestScope, 1, "BRDC:      distribute " << kind() << "Begin/End signals for group=" << id);
    for (auto& [pid, member] : members)
    {
        GroupSignal* begin = newBegin(id);
        GroupSignal* end = newEnd(id);
        for (GroupSignal* signal : {begin, end})
        {
            signal->setReason(reason);
            signal->setRequester(requester);
        }
        if (member.fast)
        {
            TRACE_STREAM(requestScope, 1,
                         "BRDC: send " << kind() << "Begin as FastSignal group=" << id << " to 0x" << HexPid{pid});
            OSUtil::SendFast(begin, pid);
        }
        else
        {
            TRACE_STREAM(requestScope, 1,
                         "BRDC: send " << kind() << "Begin               group=" << id << " to 0x" << HexPid{pid});
            begin->Send(pid);
        }
        TRACE_STREAM(requestScope, 1,
                     "BRDC: send " << kind() << "End                 group=" << id << " to 0x" << HexPid{pid});
        // Sent with its own Send, so that the member's Finalize() returns it here.
        end->Send(pid);
        member.pending += 1;
        active = true;
    }
    TRACE_STREAM(requestScope, 1, "BRDC:      end of distribution of " << kind() << "Begin/End signals for group=" << id);
}

void BroadcastGroup::CollectEnd(int32_t pid)
{
    auto member = members.find(pid);
    const bool known = member != members.end();
    if (known)
        member->second.pending -= 1;
    TRACE_STREAM(collectScope, 1,
                 "BRDC: recv " << kind() << "End   from 0x" << HexPid{pid}
                               << (known ? "" : "CAUTION: PID NOT REGISTERED FOR THIS BROADCAST-GROUP!"));
    finishWhenComplete();
}

bool BroadcastGroup::isComplete() const
{
    if (!active)
        return false;
    for (const auto& [pid, member] : members)
    {
        if (member.pending != 0)
            return false;
    }
    return true;
}

void BroadcastGroup::finishWhenComplete()
{
    if (!isComplete())
        return;
    TRACE_STREAM(doneScope, 1, "BRDC:      distribute " << kind() << "Done signals for group=" << id);
    for (const auto& [pid, member] : members)
    {
        TRACE_STREAM(doneScope, 1, "BRDC: send " << kind() << "Done group=" << id << " to 0x" << HexPid{pid});
        newDone(id)->Send(pid);
    }
    active = false;
    TRACE_STREAM(doneScope, 1, "BRDC:      end of distribution of " << kind() << "Done signals for group=" << id);
}
