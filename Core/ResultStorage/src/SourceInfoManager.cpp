/*
 * Keeps the registered result data sources in a map keyed by process id and owns their
 * SourceInformation objects. Register checks and adds a source, the Find methods look one up, and
 * GetNext and ListSources walk the map. The pointers handed out stay owned by the manager.
 */
#include "SourceInfoManager.h"

#include "ListSignal.h"
#include "SourceInformation.h"
#include "Trace.h"

namespace
{
TraceScope managerScope("ReStoSourceInfoManager");
}  // namespace

SourceInfoManager::SourceInfoManager(uint16_t largestRecordSize) : largestRecordSize(largestRecordSize) {}

SourceInfoManager::~SourceInfoManager() = default;

// Returns the process id as the id of the new source, or 0 if it is refused, in which case nothing
// is changed. With a largestRecordSize of 100, record sizes 1 to 100 pass, while 0 and 101 do not.
int32_t SourceInfoManager::Register(const std::string& name, int32_t processId, uint16_t maxRecordSize)
{
    TRACE_STREAM(managerScope, 1,
                 "ReStoSourceInfoManager: Register " << name << " ProcessId: " << processId
                                                     << " MaxRecordSize: " << maxRecordSize);
    if (maxRecordSize == 0)
    {
        TRACE_STREAM(managerScope, 1, "ReStoSourceInfoManager:Register MessageLen to small.");
        return 0;
    }
    if (maxRecordSize > largestRecordSize)
    {
        TRACE_STREAM(managerScope, 1,
                     "ReStoSourceInfoManager:Register Message Len to big (allowed " << largestRecordSize << ").");
        return 0;
    }
    if (FindByName(name) != nullptr)
    {
        TRACE_STREAM(managerScope, 1, "ReStoSourceInfoManager:Register: Result Data Source Name already exist");
        return 0;
    }
    // Without this check the assignment below would replace, and so destroy, a source that is
    // already registered.
    if (sources.count(processId) != 0)
    {
        TRACE_STREAM(managerScope, 1, "ReStoSourceInfoManager:Register: Process Id already exist");
        return 0;
    }
    sources[processId] = std::make_unique<SourceInformation>(processId, name, maxRecordSize);
    return processId;
}

SourceInformation* SourceInfoManager::FindByName(const std::string& name) const
{
    for (const auto& [id, source] : sources)
    {
        if (source->GetName() == name)
            return source.get();
    }
    return nullptr;
}

SourceInformation* SourceInfoManager::FindById(int32_t sourceId) const
{
    auto found = sources.find(sourceId);
    return found != sources.end() ? found->second.get() : nullptr;
}

// Compares the id stored in the source rather than the key; Register gives both the same value.
SourceInformation* SourceInfoManager::FindByProcessId(int32_t processId) const
{
    for (const auto& [id, source] : sources)
    {
        if (source->GetProcessId() == processId)
            return source.get();
    }
    return nullptr;
}

// Lets a caller walk the sources by id: 0 gives the first, and the id of each source gives the one
// after it. The last id ends the walk with nullptr, and so does an id that is not registered.
SourceInformation* SourceInfoManager::GetNext(int32_t sourceId) const
{
    if (sourceId == 0)
        return sources.empty() ? nullptr : sources.begin()->second.get();
    auto found = sources.find(sourceId);
    if (found == sources.end() || ++found == sources.end())
        return nullptr;
    return found->second.get();
}

void SourceInfoManager::ListSources(ListSignal& list) const
{
    list.addLine("DABUF:SRC");
    for (const auto& [id, source] : sources)
        list.addLine("DABUF:SRC " + source->GetName() + "," + std::to_string(id));
}
