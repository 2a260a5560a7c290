/*
 * Turns temperature readings into error numbers, triggers and condensation messages sent through
 * the sink. Sensor errors latch per sensor, while zone and heatsink errors share a single latch,
 * so a lasting fault is reported once until clearLatches() rearms it. The condensation state is
 * kept apart: it follows the temperatures themselves, and clearLatches() leaves it alone.
 */
#include "FennoTempAlarms.h"

#include <utility>

namespace
{
constexpr double LOWEST_READING = -45.0;
constexpr double HIGHEST_READING = 130.0;
constexpr double HIGHEST_ZONE = 115.0;
constexpr double HIGHEST_HEATSINK = 75.0;
constexpr double CONDENSATION_MARGIN = 1.0;
constexpr int32_t FIRST_SENSOR_ERROR = 32090;
constexpr int32_t TRIGGER_BELOW = 549;
constexpr int32_t TRIGGER_ABOVE = 550;
}  // namespace

FennoTempAlarms::FennoTempAlarms(Sink sink) : sink(std::move(sink)) {}

void FennoTempAlarms::checkSensors(const std::array<double, SENSORS>& raw)
{
    for (int32_t i = 0; i < SENSORS; ++i)
    {
        if ((raw[i] < LOWEST_READING || raw[i] > HIGHEST_READING) && !sensorLatched[i])
        {
            sink.error(FIRST_SENSOR_ERROR + i);
            sensorLatched[i] = true;
        }
    }
}

void FennoTempAlarms::checkTemperatures(double left, double right, double leftHeatsink, double rightHeatsink)
{
    if (overTemperatureLatched)
        return;
    const struct
    {
        bool over;
        int32_t error;
    } checks[] = {{left > HIGHEST_ZONE, 32080},
                  {right > HIGHEST_ZONE, 32081},
                  {leftHeatsink > HIGHEST_HEATSINK, 32082},
                  {rightHeatsink > HIGHEST_HEATSINK, 32083}};
    // The first match in table order wins: with both zones at 120, 32080 is sent and the shared
    // latch then holds back 32081.
    for (const auto& check : checks)
        if (check.over)
        {
            sink.error(check.error);
            overTemperatureLatched = true;
            return;
        }
}

void FennoTempAlarms::checkCondensation(double ambient, double left, double right)
{
    // With ambient at 25, both zones must exceed 26 to leave the condensation state, while one
    // zone below 24 enters it. In between the state stays, so small swings around ambient send
    // nothing.
    if (left > ambient + CONDENSATION_MARGIN && right > ambient + CONDENSATION_MARGIN && belowCondensationLimit)
    {
        sink.condensation("vaporisation");
        sink.trigger(TRIGGER_ABOVE);
        belowCondensationLimit = false;
    }
    else if ((left < ambient - CONDENSATION_MARGIN || right < ambient - CONDENSATION_MARGIN) && !belowCondensationLimit)
    {
        sink.condensation("condensation");
        sink.trigger(TRIGGER_BELOW);
        belowCondensationLimit = true;
    }
}

void FennoTempAlarms::clearLatches()
{
    sensorLatched = {};
    overTemperatureLatched = false;
}
