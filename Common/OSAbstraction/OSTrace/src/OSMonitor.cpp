/*
 * Keeps one atomic on-flag, set either by a direct call or through the registered trace function,
 * and never cleared here. The two readings are constant zeros and do not depend on the flag.
 */
#include "OSMonitor.h"

#include <atomic>

#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceScope.h"

namespace
{
std::atomic<bool> monitorEnabled{false};

TraceScope osMonitorScope("OSMonitor");

// A non-zero argument switches the monitor on; 0 leaves it as it is.
int osMonitorEnable(StringTokenizer& arguments)
{
    unsigned on = 0;
    // A missing or unreadable argument is reported before the flag is touched.
    if (!arguments.GetUnsigned(0, on))
        return TraceFunction::PARAMETER_ERROR;
    if (on != 0)
        OSMonitor::Enable();
    return TraceFunction::SUCCESS;
}

TraceFunction osMonitorEnableFunction(&osMonitorEnable, "OSMonitorEnable(on/off)");
}  // namespace

void OSMonitor::Enable()
{
    monitorEnabled = true;
}

bool OSMonitor::IsEnabled()
{
    return monitorEnabled;
}

uint32_t OSMonitor::GetProcessorLoad()
{
    return 0;
}

uint32_t OSMonitor::GetHeapInUse()
{
    return 0;
}
