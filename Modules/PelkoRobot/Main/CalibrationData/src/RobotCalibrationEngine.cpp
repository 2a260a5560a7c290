/*
 * Answers the robot's requests from the root of the scope tree and prints the whole tree.
 */
#include "RobotCalibrationEngine.h"

#include "CalibTrnsl.h"
#include "Trace.h"

namespace
{
TraceScope robotCalibrationEngineScope("RobotCalibrationEngine");
}  // namespace

RobotCalibrationEngine& RobotCalibrationEngine::instance()
{
    static RobotCalibrationEngine engine;
    return engine;
}

RobotCalibrationEngine::RobotCalibrationEngine() : CalibScope("Bed") {}

void RobotCalibrationEngine::translate(CalibTrnsl& request)
{
    const CalibScope* selected = request.RangeNotScopeMode ? findByPosition(request, true) : findByKeys(request.ScopeKeys);
    // The nominal answer is given by the root, so its keys are empty even when a scope was
    // selected but could not serve.
    if (selected == nullptr || !selected->serve(request))
    {
        answerNominal(request);
    }
}

std::string RobotCalibrationEngine::toString(int32_t detail) const
{
    std::vector<const CalibScope*> scopes;
    listAll(scopes);
    std::string text = CalibScope::toString(detail);
    // Entry 0 is this engine; calling its toString here would recurse without end.
    for (size_t i = 1; i < scopes.size(); ++i)
    {
        text += "\n" + scopes[i]->toString(detail);
    }
    return text;
}
