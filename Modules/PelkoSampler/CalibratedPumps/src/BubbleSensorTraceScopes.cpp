#include "Trace.h"

// The trace scopes of the pumps' bubble sensor, listed and switchable in the trace shell; the sensor is not
// built in this library, so no line is written to them yet.
namespace
{
TraceScope bubbleSensorTrace("BubbleSensor");
TraceScope bubbleSensorChannelTrace("BubbleSensorChannel");
TraceScope bubbleSensorSimulationTrace("BubbleSensorSimulation");
TraceScope bubbleSensorTemperatureTrace("BubbleSensorTemperature");
TraceScope flowSensorTrace("FlowSensor");
TraceScope flowSensorLightChannelTrace("FlowSensorLightChannel");
}  // namespace
