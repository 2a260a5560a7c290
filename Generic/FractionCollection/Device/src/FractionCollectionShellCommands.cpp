// The debug-shell commands of the fraction collection. They run on the shell's thread and ask the
// fraction-collection process of the calling block for their text by a synchronous signal, so that the
// device is read only on its own thread; a process that does not answer in time leaves the device
// untouched and the command says so.
#include "FractionCollectionProcess.h"
#include "FractionCollectionTextSig.h"
#include "OSUtilReceive.h"
#include "TraceForced.h"
#include "TraceFunction.h"

namespace
{
constexpr int32_t ANSWER_WAIT_MS = 2000;

int printText(FractionCollectionTextSig::Text text)
{
    const int32_t pid = FractionCollectionProcess::pidOfCurrentBlock();
    if (pid == -1)
    {
        TRACE_FORCE_STREAM("  --> no FractionCollectionProcess within this block!");
        return TraceFunction::SUCCESS;
    }
    SigBase* request = new FractionCollectionTextSig(text);
    if (OSUtil::SendSynchronousSignal(request, pid, nullptr, ANSWER_WAIT_MS) != OSUtil::SYNC_RETURNED)
    {
        // A late answer comes back as an ordinary signal of the shell, which frees it.
        TRACE_FORCE_STREAM("  --> FractionCollectionProcess did not answer within " << ANSWER_WAIT_MS << " ms");
        return TraceFunction::SUCCESS;
    }
    TRACE_FORCE_STREAM(static_cast<FractionCollectionTextSig*>(request)->getAnswer());
    request->free();
    return TraceFunction::SUCCESS;
}

template <FractionCollectionTextSig::Text text>
int command(StringTokenizer&)
{
    return printText(text);
}

const TraceFunction clusterCommand(&command<FractionCollectionTextSig::CLUSTER>, "FracCol_Cluster()");
const TraceFunction deadVolumesCommand(&command<FractionCollectionTextSig::DEAD_VOLUMES>, "FracCol_DeadVolumes()");
const TraceFunction forbiddenCommand(&command<FractionCollectionTextSig::FORBIDDEN_POSITIONS>,
                                     "FracCol_ForbiddenPositions()");
const TraceFunction internalCommand(&command<FractionCollectionTextSig::INTERNAL_POSITIONS>,
                                    "FracCol_PrintInternalPositions()");
const TraceFunction trayCommand(&command<FractionCollectionTextSig::TRAY_CONFIGURATION>,
                                "FracCol_PrintTrayConfiguration()");
const TraceFunction dataPointCommand(&command<FractionCollectionTextSig::FRACTION_DATA_POINT>,
                                     "FracCol_SendFractionDataPoint()");
const TraceFunction triggerListCommand(&command<FractionCollectionTextSig::TRIGGER_LIST>, "FracCol_TriggerList()");
}  // namespace
