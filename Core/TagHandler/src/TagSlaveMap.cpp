/*
 * Keeps which slave serves each block, with a count of registrations per block. Apply changes the
 * map and SlaveOf looks a block up in it.
 */
#include "TagSlaveMap.h"

#include "CanSlaveAppSig.h"
#include "OSUtilSignal.h"
#include "Trace.h"

TagSlaveMap::TagSlaveMap(int32_t proxyPid, uint8_t group, TraceScope& scope, const char* prefix)
    : proxyPid(proxyPid), group(group), scope(scope), prefix(prefix)
{
}

void TagSlaveMap::Apply(int32_t block, int32_t slavePid, int32_t command)
{
    const auto slave = slaves.find(block);
    if (command == COMMAND_REGISTER)
    {
        if (slave != slaves.end())
        {
            ++slave->second.count;
            return;
        }
        // The first registration alone sets the pid and informs the slave; a repeat ignores its
        // slavePid. Two registrations and one unregistration leave a count of 1, so the block
        // stays.
        slaves[block] = Slave{slavePid, 1};
        OSUtil::Send(new CanSlaveAppRegSig(proxyPid, group), slavePid);
        TRACE_STREAM(scope, 1, prefix << ", registered block " << block);
    }
    else if (command == COMMAND_UNREGISTER && slave != slaves.end())
    {
        if (slave->second.count > 1)
        {
            --slave->second.count;
            return;
        }
        slaves.erase(slave);
        TRACE_STREAM(scope, 1, prefix << ", unregistered block " << block);
    }
}

int32_t TagSlaveMap::SlaveOf(int32_t block) const
{
    const auto slave = slaves.find(block);
    return slave == slaves.end() ? NO_SLAVE : slave->second.pid;
}
