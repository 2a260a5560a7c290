#include "OpenCuInfoManager.h"

#include "OpenCuInformation.h"
#include "SourceInformation.h"
#include "Trace.h"

namespace
{
TraceScope managerScope("ReStoOpenCuInfoManager");
}  // namespace

OpenCuInfoManager::OpenCuInfoManager() = default;

OpenCuInfoManager::~OpenCuInfoManager() = default;

int32_t OpenCuInfoManager::Open(int32_t controllerId, int32_t cuId, const SourceInformation* source)
{
    TRACE_STREAM(managerScope, 1, " OpenResultDataSourceCu:" << "\tControllerId: " << controllerId << "\tSockedId: " << cuId);
    if (source == nullptr)
    {
        TRACE_STREAM(managerScope, 1, "Result Data Source Name does not exist.");
        return UNKNOWN_SOURCE;
    }
    if (units.count(cuId) != 0)
    {
        TRACE_STREAM(managerScope, 1, "Result Data Socket " << cuId << " already exist: '" << source->GetName() << "'");
        return CU_ALREADY_OPEN;
    }
    if (FindByControllerAndSource(controllerId, source->GetSourceId()) != nullptr)
    {
        TRACE_STREAM(managerScope, 1, "Result Data is already opened by the controller '" << source->GetName() << "'");
        return CONTROLLER_ALREADY_READS;
    }
    units[cuId] = std::make_unique<OpenCuInformation>(source->GetName(), controllerId, cuId, source->GetSourceId(),
                                                      source->GetMaxRecordSize());
    return OPENED;
}

void OpenCuInfoManager::Close(int32_t cuId)
{
    auto found = units.find(cuId);
    if (found == units.end())
    {
        TRACE_STREAM(managerScope, 1, "CloseResultDataSourceCu:\tSockedId " << cuId);
        return;
    }
    TRACE_STREAM(managerScope, 1,
                 "CloseResultDataSourceCu:\tCU-Name " << found->second->GetSourceName() << " ControllerId: "
                                                      << found->second->GetControllerId() << " CuId: " << cuId);
    units.erase(found);
}

OpenCuInformation* OpenCuInfoManager::Find(int32_t cuId) const
{
    auto found = units.find(cuId);
    return found != units.end() ? found->second.get() : nullptr;
}

OpenCuInformation* OpenCuInfoManager::FindByControllerAndSource(int32_t controllerId, int32_t sourceId) const
{
    for (const auto& [id, unit] : units)
    {
        if (unit->GetControllerId() == controllerId && unit->GetSourceId() == sourceId)
            return unit.get();
    }
    return nullptr;
}
