// The debug-shell functions of the local object containers. They run on the shell's thread; the proxy
// takes its lock around each container it reads or changes.
#include "ODF_LocalObjectProxy.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"

namespace
{
// The range arguments: the first integer is required, the others keep their defaults when missing.
bool readRange(StringTokenizer& arguments, int& start, int& end, int& flag)
{
    if (!arguments.GetInt(0, start))
        return false;
    (void)arguments.GetInt(1, end);
    (void)arguments.GetInt(2, flag);
    return true;
}

int listContainers(StringTokenizer&)
{
    TRACE_FORCE_STREAM(ODF_LocalObjectProxy::Instance().ListText());
    return TraceFunction::SUCCESS;
}

int stateOfContainers(StringTokenizer& arguments)
{
    int start = 0;
    int end = -1;
    int verbose = 0;
    if (!readRange(arguments, start, end, verbose))
        return TraceFunction::PARAMETER_ERROR;
    TRACE_FORCE_STREAM(ODF_LocalObjectProxy::Instance().StateText(start, end, verbose != 0));
    return TraceFunction::SUCCESS;
}

int emulateEmptyEntry(StringTokenizer& arguments)
{
    int start = 0;
    int end = -1;
    int emulate = 1;
    if (!readRange(arguments, start, end, emulate))
        return TraceFunction::PARAMETER_ERROR;
    ODF_LocalObjectProxy::Instance().SetEmulateEmptyEntryOnNextWakeup(start, end, emulate != 0);
    return TraceFunction::SUCCESS;
}

TraceFunction emulateFunction(
    &emulateEmptyEntry,
    "ODF_LocalObjectContainers_EmulateEmptyEntry(int locID_Start [, int locID_End = -1 [, int emulateEmpty = 1 ]] )");
TraceFunction listFunction(&listContainers, "ODF_LocalObjectContainers_List()");
TraceFunction stateFunction(&stateOfContainers,
                            "ODF_LocalObjectContainers_State(int locID_Start [, int locID_End = -1 [, bool verbose = 0]])");
}  // namespace
