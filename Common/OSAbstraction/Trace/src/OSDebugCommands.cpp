#include "OSDebugCommands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "OSUtilHost.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

namespace
{
std::string hex(int32_t pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(pid));
    return text;
}

void traceProcess(int32_t pid, const std::string& name)
{
    TRACE_FORCE_STREAM("PID: 0x" << hex(pid) << " Name: " << name);
}
}  // namespace

int OS_GetNameFromPID(StringTokenizer& arguments)
{
    int pid = 0;
    if (!arguments.GetInt(0, pid))
        return 1;
    traceProcess(pid, OSUtil::GetProcessName(pid));
    return 0;
}

int OS_GetPIDFromName(StringTokenizer& arguments)
{
    std::string name;
    if (!arguments.GetString(0, name))
        return 1;
    int32_t pid = -1;
    if (OSUtil::Hunt(name.c_str(), 0, &pid, nullptr))
        traceProcess(pid, name);
    else
        TRACE_FORCE_STREAM("PID not found");
    return 0;
}

int OS_IsDebuggerConnected(StringTokenizer&)
{
    TRACE_FORCE_STREAM((OSUtil::IsDebuggerConnected() ? "1" : "0"));
    return 0;
}

int OS_ProcessTable(StringTokenizer&)
{
    std::vector<std::string> lines;
    for (const OSUtil::tProcessEntry& entry : OSUtil::GetProcessEntries())
        lines.push_back("0x" + hex(entry.pid) + " - " + std::to_string(entry.threadId) + " - " + entry.name);
    TRACE_FORCE_STREAM("PID - ThreadId - Name");
    for (const std::string& line : lines)
        TRACE_FORCE_STREAM(line);
    TRACE_FORCE_STREAM("Total " << lines.size() << " processes");
    return 0;
}

namespace
{
TraceFunction getNameFromPidFunction(&OS_GetNameFromPID, "OS_GetNameFromPID( integer pid )");
TraceFunction getPidFromNameFunction(&OS_GetPIDFromName, "OS_GetPIDFromName( string name )");
TraceFunction isDebuggerConnectedFunction(&OS_IsDebuggerConnected, "OS_IsDebuggerConnected()");
TraceFunction processTableFunction(&OS_ProcessTable, "OS_ProcessTable()   -  list of all process names/IDs");
}  // namespace
