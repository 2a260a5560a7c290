#include "IfElmt.h"

#include "CosyList.h"
#include "ElementSteps.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <vector>

namespace
{
TraceScope ifScope("CosyElemIf");

enum Step : int32_t
{
    CHECK,
    BRANCH,
    STAY,
    FAIL,
};

constexpr ElementStep STEPS[] = {
    {ListElement::READY, ElementStep::ANY, CHECK},
    {ListElement::EXECUTING, ElementStep::ANY, BRANCH},
    {ListElement::WAITING, ElementStep::ANY, STAY},
};
}  // namespace

bool IfElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    std::vector<int32_t> values;
    for (int32_t repetition = 0; repetition < line.repeatCount(1); ++repetition)
        values.push_back(line.getInt(1, static_cast<uint32_t>(repetition)));
    setSyncs(values.data(), static_cast<int32_t>(values.size()));
    return named;
}

int32_t IfElmt::execute(CosyList& list)
{
    error = 0;
    switch (findStep(STEPS, state, subState, FAIL))
    {
    case CHECK:
        TRACE_STREAM(ifScope, 1, "ELMT:" << listName << ":" << text);
        list.checkSyncs(syncs);
        state = WAITING;
        subState = CHECKSYNC;
        return self;
    case BRANCH: {
        const bool branch = takesBranch(subState);
        state = READY;
        subState = IDLE;
        return branch ? next : elseIndex;
    }
    case STAY: return self;
    default:
        error = 1;
        state = READY;
        subState = IDLE;
        return 0;
    }
}

void IfElmt::dump(std::string& out) const
{
    dumpLine(out, ", else=" + std::to_string(elseIndex) + "\n");
}
