#include "ModuleServices.h"

#include "TraceForced.h"

namespace
{
ModuleServices& installed()
{
    static ModuleServices services;
    return services;
}
}  // namespace

void setModuleServices(const ModuleServices& services)
{
    installed() = services;
}

const ModuleServices& getModuleServices()
{
    return installed();
}

void traceServiceMissing(const char* step)
{
    TRACE_FORCE_STREAM("ModuleServices: " << step << " not available, skipped");
}
