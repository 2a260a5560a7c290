// The calibration engine's trace scope, registered before main so that the shell lists it and its level
// can be set before the engine runs.
#include "Trace.h"

namespace
{
TraceScope robotCalibrationEngineScope("RobotCalibrationEngine");
}  // namespace
