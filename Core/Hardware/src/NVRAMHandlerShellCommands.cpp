// The debug-shell commands of the non-volatile memory: dumps and the soft power switch of the handler of
// a given block or of the shell's own.
#include "NVRAMHandler.h"
#include "OSUtilProcessInfo.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

namespace
{
// The handler the arguments name: the block given as the one argument, else the calling one; none
// (named in a line) when that block has no handler.
NVRAMHandler* handlerOf(StringTokenizer& arguments)
{
    int block = -1;
    if (arguments.Count() == 1 && !arguments.GetInt(0, block))
        block = -1;
    if (!NVRAMHandler::exists(block))
    {
        TRACE_FORCE_STREAM("NVRAMHandler : block " << (block == -1 ? OSUtil::GetCurrentBlock() : block)
                                                   << " has no NVRAM handler");
        return nullptr;
    }
    return NVRAMHandler::instanceForCore(block);
}

// Runs action on the handler the arguments name; a parameter error when there is none.
int onHandler(StringTokenizer& arguments, void (*action)(NVRAMHandler&))
{
    NVRAMHandler* handler = handlerOf(arguments);
    if (handler == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    action(*handler);
    return TraceFunction::SUCCESS;
}

int dumpAllocations(StringTokenizer& arguments)
{
    return onHandler(arguments, [](NVRAMHandler& handler) { handler.dumpAllocations(); });
}

int dumpStatistics(StringTokenizer& arguments)
{
    return onHandler(arguments, [](NVRAMHandler& handler) { handler.dumpStatistics(); });
}

int powerOff(StringTokenizer& arguments)
{
    return onHandler(arguments, [](NVRAMHandler& handler) { handler.powerOff(); });
}

const TraceFunction dumpAllocFunction(&dumpAllocations,
                                      "NV_DumpAlloc([blockID])  -  NVRAM allocations for specified or current block");
const TraceFunction dumpStatFunction(&dumpStatistics,
                                     "NV_DumpStat([blockID])   -  NVRAM statistics for specified or current block");
const TraceFunction powerOffFunction(&powerOff, "NV_PowerOff([blockID])   -  NVRAM simulate soft power switch");
}  // namespace
