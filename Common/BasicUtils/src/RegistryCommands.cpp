// The debug-shell functions that write the registry's contents to the trace.
#include "CARegistry.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <string>

namespace
{
int DumpRegistry(StringTokenizer&)
{
    TRACE_FORCE_STREAM(CARegistry::Instance().Dump());
    return TraceFunction::SUCCESS;
}

int DumpRegistryEntry(StringTokenizer& arguments)
{
    std::string group;
    if (!arguments.GetQuoted(0, group))
        return TraceFunction::PARAMETER_ERROR;
    TRACE_FORCE_STREAM(CARegistry::Instance().DumpGroup(group));
    return TraceFunction::SUCCESS;
}

TraceFunction dumpRegistryFunction(&DumpRegistry, "DumpRegistry() - dumps all registry entries to trace");
TraceFunction dumpRegistryEntryFunction(&DumpRegistryEntry, "DumpRegistryEntry( string <groupName> )");
}  // namespace
