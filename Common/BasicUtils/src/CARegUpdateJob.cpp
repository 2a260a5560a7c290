#include "CARegUpdateJob.h"

#include "Assertion.h"
#include "CARegEntry.h"
#include "CARegUpdateSignal.h"
#include "CARegistry.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "RegistryLockGuard.h"
#include "SignalHandle.h"
#include "Trace.h"
#include "TraceRegistry.h"

namespace
{
// The trace facility's scope for warnings, registered before main.
const TraceScope* warningsScope()
{
    static const TraceScope* scope = TraceRegistry::instance().findScope("Warnings");
    return scope;
}

// Without a registry process nothing writes the files: the changes live only until the program ends.
void warnNotWritten(const CARegChangeMap& changes, const std::string& coreName)
{
    if (warningsScope() == nullptr)
        return;
    for (const auto& change : changes)
        TRACE_STREAM(*warningsScope(), 1,
                     "WARNING: registry process not running: changes of group <" << change.first
                                 << "> for core <" << coreName << "> are kept in memory only, not written to file");
}
}  // namespace

CARegUpdateJob::CARegUpdateJob()
{
    if (OSUtil::HasBlockInfo(-1))
    {
        const OSUtil::tBlockInfo info = OSUtil::GetBlockInfo(-1);
        if (!info.allowFlash)
            PANIC("No RegEntries allowed for slaves");
        coreName = info.directory;
    }
}

CARegUpdateJob::~CARegUpdateJob()
{
    if (changes.empty())
        return;
    SignalHandle<CARegUpdateSignal> signal(new CARegUpdateSignal(changes, coreName));
    signal->setConsumer(&CARegistry::Instance());
    const int32_t registryPid = CARegistry::GetProcessId();
    if (registryPid == -1)
        warnNotWritten(changes, coreName);
    else
        OSUtil::Send(signal.release(), registryPid);
}

void CARegUpdateJob::Set(CARegEntry& entry, const CAVariant& value)
{
    RegistryLockGuard guard;
    // Variant equality is not symmetric: the new or current value always stands on the left.
    if (value == entry.GetForCore(coreName))
        return;
    entry.SetForCore(value, coreName);
    auto group = changes.find(entry.GetGroup());
    if (group == changes.end())
    {
        auto& inner = changes[entry.GetGroup()];
        for (const CARegEntry* member : CARegistry::Instance().GroupEntries(entry.GetGroup()))
        {
            CAVariant current = member->GetForCore(coreName);
            if (current != member->GetDefault())
                inner.emplace(member, std::move(current));
        }
        return;
    }
    if (value == entry.GetDefault())
        group->second.erase(&entry);
    else
        group->second[&entry] = value;
}
