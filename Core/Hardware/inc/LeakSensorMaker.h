#pragma once

#include <functional>

class LeakSensor;

// The maker of the leak sensors that the hardware services build themselves (those of a leak-extension
// board): the sensor kind lives with the diagnosis hardware above this library.
// Slot: ServiceSlot<LeakSensorMaker>. Called on the thread of the LeakSensorProcess.
class LeakSensorMaker
{
public:
    // A sensor with the two measurements (degrees Celsius, amperes), absent until marked present, powered
    // through powerSwitch.
    virtual LeakSensor* makeSensor(std::function<double()> ambientTemperature, std::function<double()> ptcCurrent,
                                   std::function<void(bool)> powerSwitch) = 0;
    // The sensor has been plugged in.
    virtual void markPresent(LeakSensor& sensor) = 0;

protected:
    ~LeakSensorMaker() = default;
};
