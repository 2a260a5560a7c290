/*
 * Runs the head of a repeated block. Each arrival with passes left asks for a check of sync 0 and
 * waits; checkSync releases it, and the next execute takes one pass off and enters the block. With
 * a count of 2 the arrivals find 2, 1 and 0, so the block runs twice and the third arrival jumps
 * to endIndex.
 */
#include "ReptElmt.h"

#include "CosyList.h"
#include "ElementSteps.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope reptScope("CosyElemRept");

enum Step : int32_t
{
    ARRIVE,
    PASS,
    STAY,
};

constexpr ElementStep STEPS[] = {
    {ListElement::READY, ElementStep::ANY, ARRIVE},
    {ListElement::EXECUTING, ElementStep::ANY, PASS},
};
}  // namespace

bool ReptElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    // Without an argument the count is 0 and the first arrival skips the block.
    repeatCount = line.hasArg(1) ? line.getInt(1, 0) : 0;
    remaining = repeatCount;
    return named;
}

int32_t ReptElmt::execute(CosyList& list)
{
    TRACE_STREAM(reptScope, 1, "ELMT:" << listName << ":" << text << " (" << remaining << ")");
    switch (findStep(STEPS, state, subState, STAY))
    {
    case ARRIVE:
        if (remaining == 0)
        {
            // The block is left; the next arrival runs it again as often.
            remaining = repeatCount;
            TRACE_STREAM(reptScope, 1, "....: done");
            return endIndex;
        }
        TRACE_STREAM(reptScope, 1, "....: check for sync '" << 0 << "' (" << remaining << ")");
        list.checkSyncs({0});
        state = WAITING;
        return self;
    case PASS:
        --remaining;
        TRACE_STREAM(reptScope, 1, "....: decremented (" << remaining << ")");
        state = READY;
        return next;
    default:
        TRACE_STREAM(reptScope, 1, "....: still waiting! (" << remaining << ")");
        return self;
    }
}

void ReptElmt::checkSync(bool available)
{
    TRACE_STREAM(reptScope, 1, "ELMT: checkSync - :" << text << " - sync is "
                                                     << (available ? "AVAILABLE !" : "not available !"));
    // Either answer releases the element; one that comes when nothing is waiting changes nothing.
    if (state == WAITING)
        state = EXECUTING;
}

void ReptElmt::reset()
{
    // A restarted list must not resume a half-used count.
    remaining = repeatCount;
    ListElement::reset();
}

void ReptElmt::dump(std::string& out) const
{
    dumpLine(out, ", end=" + std::to_string(endIndex) + "\n");
}
