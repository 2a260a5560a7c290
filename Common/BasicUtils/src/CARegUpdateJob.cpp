#include "CARegUpdateJob.h"

#include "Assertion.h"
#include "CARegEntry.h"
#include "CARegUpdateSignal.h"
#include "CARegistry.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RegistryLockGuard.h"
#include "SignalHandle.h"
#include "Trace.h"
#include "TraceRegistry.h"

#include <algorithm>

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
    SignalHandle<CARegUpdateSignal> signal(takeSignal());
    const int32_t registryPid = CARegistry::GetProcessId();
    if (registryPid == -1)
        warnNotWritten(signal->GetChanges(), coreName);
    else
        OSUtil::Send(signal.release(), registryPid);
}

CARegUpdateSignal* CARegUpdateJob::takeSignal()
{
    auto* signal = new CARegUpdateSignal(changes, coreName);
    signal->setConsumer(&CARegistry::Instance());
    changes.clear();
    return signal;
}

bool CARegUpdateJob::Commit()
{
    const int32_t registryPid = CARegistry::GetProcessId();
    // Nothing to wait for: the destructor keeps or sends the changes.
    if (changes.empty() || registryPid == -1 || OSUtil::GetCurrentPid() == -1)
        return true;
    SigBase* signal = takeSignal();
    if (OSUtil::SendSynchronousSignal(signal, registryPid, nullptr, COMMIT_WAIT_MS) != OSUtil::SYNC_RETURNED)
    {
        if (warningsScope() != nullptr)
            TRACE_STREAM(*warningsScope(), 1,
                         "WARNING: registry process did not write the changes for core <"
                             << coreName << "> within " << COMMIT_WAIT_MS << " ms");
        return false;
    }
    const SignalHandle<CARegUpdateSignal> answer(static_cast<CARegUpdateSignal*>(signal));
    restore(answer->GetUnwritten());
    return answer->GetUnwritten().empty();
}

bool CARegUpdateJob::Store(CARegEntry& entry, const CAVariant& value)
{
    CARegUpdateJob job;
    job.Set(entry, value);
    return job.Commit();
}

void CARegUpdateJob::restore(const std::vector<std::string>& groups)
{
    RegistryLockGuard guard;
    for (const auto& [entry, change] : entryChanges)
    {
        const bool unwritten = std::find(groups.begin(), groups.end(), entry->GetGroup()) != groups.end();
        // Variant equality is not symmetric: the value this job set stands on the left.
        if (unwritten && change.after == entry->GetForCore(coreName))
            entry->SetForCore(change.before, coreName);
    }
}

void CARegUpdateJob::Set(CARegEntry& entry, const CAVariant& value)
{
    RegistryLockGuard guard;
    // Variant equality is not symmetric: the new or current value always stands on the left.
    const CAVariant current = entry.GetForCore(coreName);
    if (value == current)
        return;
    entryChanges.try_emplace(&entry, Change{current, value}).first->second.after = value;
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
