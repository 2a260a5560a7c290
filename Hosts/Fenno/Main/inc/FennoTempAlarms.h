#pragma once

#include <array>
#include <cstdint>
#include <functional>

// The alarms of the thermostat's temperature measurement: a sensor reading outside -45 to 130 °C (or no
// reading) raises the sensor's error once, a zone above 115 °C or a heat sink above 75 °C the first of
// their errors once, until the latches are cleared; both zones more than 1 K above the ambient leave
// the condensation state (trigger 550), either zone more than 1 K below it enters it (trigger 549).
//
// Used by the measurement's process alone.
class FennoTempAlarms
{
public:
    static constexpr int32_t SENSORS = 6;
    struct Sink
    {
        std::function<void(int32_t number)> error;
        std::function<void(int32_t number)> trigger;
        // "condensation" or "vaporisation", when the state changes.
        std::function<void(const char* change)> condensation;
    };

    explicit FennoTempAlarms(Sink sink);

    // The raw readings in sensor order (°C).
    void checkSensors(const std::array<double, SENSORS>& raw);
    void checkTemperatures(double left, double right, double leftHeatsink, double rightHeatsink);
    void checkCondensation(double ambient, double left, double right);
    void clearLatches();

private:
    Sink sink;
    std::array<bool, SENSORS> sensorLatched = {};
    bool overTemperatureLatched = false;
    bool belowCondensationLimit = false;
};
