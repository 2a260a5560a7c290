/*
 * Holds the bubble sensor's trace scopes as function-local statics, so each is built on its first
 * call, even when that comes from another file's static initialisation.
 */
#include "BubbleSensorTrace.h"

#include "Trace.h"

namespace
{
// These references exist for their initialisers: calling the accessors at start-up creates the
// scopes before anything is traced.
TraceScope& sensorScope = bubbleSensorTrace();
TraceScope& channelScope = bubbleSensorChannelTrace();
TraceScope& simulationScope = bubbleSensorSimulationTrace();
TraceScope& temperatureScope = bubbleSensorTemperatureTrace();
// Listed and switchable beside the bubble sensor's own; nothing writes to them.
TraceScope flowSensorTrace("FlowSensor");
TraceScope flowSensorLightChannelTrace("FlowSensorLightChannel");
}  // namespace

TraceScope& bubbleSensorTrace()
{
    static TraceScope scope("BubbleSensor");
    return scope;
}

TraceScope& bubbleSensorChannelTrace()
{
    static TraceScope scope("BubbleSensorChannel");
    return scope;
}

TraceScope& bubbleSensorSimulationTrace()
{
    static TraceScope scope("BubbleSensorSimulation");
    return scope;
}

TraceScope& bubbleSensorTemperatureTrace()
{
    static TraceScope scope("BubbleSensorTemperature");
    return scope;
}
