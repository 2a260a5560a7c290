/*
 * Runs the DI command units of a dynamic core and passes each listing to the unit of its
 * controller. The process is made through a maker registered by name during static initialisation.
 * Signals that are not listings go to the base's system handling.
 */
#include "DiCuProcess.h"

#include "DiCu.h"
#include "DiCuSignal.h"
#include "DynamicCoreParts.h"
#include "OSUtil.h"
#include "SignalHandle.h"
#include "Trace.h"
#include "TraceScope.h"

#include <vector>

namespace
{
TraceScope processTrace("DiCuProcessTrace");

constexpr uint16_t OUT_BUFFER_SIZE = 1024;
constexpr uint8_t MAX_UNITS = 6;

// Every dynamic core makes its DI command-unit process as its part "DiCuProcess".
class DiCuProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new DiCuProcess(); }
};

DiCuProcessMaker maker;
// Must stay below maker: objects of one source file are constructed in the order of their
// definitions.
const DynamicCoreParts::ProcessRegistrar registrar("DiCuProcess", maker);
}  // namespace

DiCuProcess::DiCuProcess()
    : CuProcess({"DiCuProcess", "DI", DiCu::OUT_BUFFER_COUNT, OUT_BUFFER_SIZE, 0, 0, MAX_UNITS, 1})
{
}

DiCuProcess::~DiCuProcess()
{
    // The units belong to the thread: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void DiCuProcess::sigHandler(SigBase* signal)
{
    if (auto* listing = signalCast<DiCuSignal>(signal))
        deliver(listing);
    else
        handleSystemSignal(signal);
}

bool DiCuProcess::acceptBufferSizes(uint16_t outSize, uint16_t)
{
    // Only the output size matters; the input size is accepted whatever it is.
    return outSize >= MIN_OUT_SIZE;
}

CuBase* DiCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new DiCu(socketId, controllerId, getTavokPid(), outSize, inSize);
}

void DiCuProcess::deliver(DiCuSignal* signal)
{
    SignalHandle<DiCuSignal> listing(signal);
    TRACE_PRINTF(processTrace, 4, "DiCu got diag buffer");
    std::vector<CuBase*> units;
    collectCusOfController(listing->getControllerId(), units);
    // With no unit for the controller, or more than one, the listing ends here with its handle and
    // does not return to its sender.
    if (units.size() != 1)
        return;
    TRACE_PRINTF(processTrace, 4, "DiCu found controller");
    // Traced before the hand-over, because send may already pass the listing on to another
    // process.
    listing->traceEntries();
    // The cast holds because createCu makes nothing but DiCu objects.
    static_cast<DiCu*>(units.front())->send(listing.release());
}
