#include "Trace.h"

namespace
{
TraceScope robotCalibrationEngineScope("RobotCalibrationEngine");
}  // namespace
