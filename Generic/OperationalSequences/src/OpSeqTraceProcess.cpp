/*
 * Writes trace lines on behalf of other processes, so that these only have to send a signal. Each
 * OpSeqTraceSig yields up to two lines, its text and the parameters of the attached action, and is
 * then freed. Other signals go to the system handler.
 */
#include "OpSeqTraceProcess.h"

#include "OpSeqAction.h"
#include "OpSeqBlockInstance.h"
#include "OpSeqTraceSig.h"
#include "Trace.h"

namespace
{
TraceScope traceProcessScope("OpSeqTraceProcess");

OpSeqBlockInstance<OpSeqTraceProcess>& processes()
{
    static OpSeqBlockInstance<OpSeqTraceProcess> table;
    return table;
}

// Writes one stream line of the level bits (1, 2 or 4) when the scope wants it for the calling block.
void writeLate(uint32_t levelBit, const std::string& text)
{
    // A first check before the block masks are copied and the level is tested against them.
    if (!TraceScopeWantsLevel(traceProcessScope, levelBit))
        return;
    TraceBlockMasks masks;
    // The same copy serves the check and TraceEnd, so a change of the masks in between cannot
    // split the decision.
    traceProcessScope.copyBlockMasks(masks);
    if (!TraceIsEnabled(levelBit, masks))
        return;
    SigTraceStream* line = TraceBegin(__FILE__, __LINE__);
    line->stream() << "LATE: " << text;
    TraceEnd(line, TraceScope::STREAM | levelBit, masks);
}
}  // namespace

OpSeqTraceProcess::OpSeqTraceProcess() : AppProcess("OpSeqTraceProcess", PRIORITY, STACK_SIZE, 1) {}

OpSeqTraceProcess::~OpSeqTraceProcess() = default;

OpSeqTraceProcess* OpSeqTraceProcess::instance()
{
    return processes().get();
}

void OpSeqTraceProcess::destroyInstance()
{
    OpSeqBlockInstance<OpSeqTraceProcess>::killAndDelete(processes().take());
}

void OpSeqTraceProcess::sigHandler(SigBase* signal)
{
    auto* line = signalCast<OpSeqTraceSig>(signal);
    if (line == nullptr)
    {
        handleSystemSignal(signal);
        return;
    }
    TraceFlowGuard flow(traceProcessScope);
    // Drops bits that are no level, since TraceEnd combines this value with the STREAM bit.
    const auto levelBit = static_cast<uint32_t>(line->getLevel()) & TraceScope::LEVELS;
    if (!line->getText().empty())
        writeLate(levelBit, line->getText());
    // The action is a clone made by attachAction, so it can be printed here even if the original
    // has moved on or been deleted.
    if (auto* action = signalCast<OpSeqAction>(line->getSignal()))
        writeLate(levelBit, action->printParams(""));
    line->free();
}
