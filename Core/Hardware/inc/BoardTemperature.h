#pragma once

#include <cstdint>

// The temperature of the module's board. The static core and the module's own core (core types 2 and 4)
// always have one; a hosted slave core would have one once it registers a sensor, which no slave of this
// build does. On the PC the sensor is simulated: it reads the value last given to it, room temperature
// at first.
//
// Any thread may call every operation.
namespace BoardTemperature
{
bool isAvailable(int32_t coreType);
// Degrees Celsius.
double getValue();
void setSimulatedValue(double degrees);
}  // namespace BoardTemperature
