#include "BubbleSensorTrace.h"

#include "Trace.h"

namespace
{
TraceScope sensorScope("BubbleSensor");
TraceScope channelScope("BubbleSensorChannel");
TraceScope simulationScope("BubbleSensorSimulation");
TraceScope temperatureScope("BubbleSensorTemperature");
// Listed and switchable beside the bubble sensor's own; nothing writes to them.
TraceScope flowSensorTrace("FlowSensor");
TraceScope flowSensorLightChannelTrace("FlowSensorLightChannel");
}  // namespace

TraceScope& bubbleSensorTrace()
{
    return sensorScope;
}

TraceScope& bubbleSensorChannelTrace()
{
    return channelScope;
}

TraceScope& bubbleSensorSimulationTrace()
{
    return simulationScope;
}

TraceScope& bubbleSensorTemperatureTrace()
{
    return temperatureScope;
}
