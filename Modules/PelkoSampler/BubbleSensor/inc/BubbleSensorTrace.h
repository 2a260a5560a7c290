#pragma once

class TraceScope;

// The bubble sensor's trace scopes: "BubbleSensor", "BubbleSensorChannel", "BubbleSensorSimulation" and
// "BubbleSensorTemperature".
TraceScope& bubbleSensorTrace();
TraceScope& bubbleSensorChannelTrace();
TraceScope& bubbleSensorSimulationTrace();
TraceScope& bubbleSensorTemperatureTrace();
