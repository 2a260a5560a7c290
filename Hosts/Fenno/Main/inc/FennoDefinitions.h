#pragma once

#include <cstdint>
#include <initializer_list>

class FixedPoint;

// What the two models of the column thermostat differ in: setpoint range, valve limits, column places
// and door sensor. One constant record per model.
struct FennoFeatures
{
    int32_t modelA;
    double lowestSetpoint;
    double highestSetpoint;
    uint8_t largestValvePositions;
    uint16_t largestValvePressure;
    bool columnGroupC1;
    bool columnGroupC2;
    bool doorSensor;
};

// The definitions every process of the column thermostat host shares: the feature record of the block's
// model, the host's 25 raw-data sources and the conversions to fixed point and to a PWM value. The
// feature and raw-data tables are kept per block, so that two thermostat cores run side by side; any
// thread of a block may call these.
namespace FennoDefinitions
{
constexpr uint16_t SOURCE_COUNT = 25;
constexpr int32_t MAX_DECIMALS = 7;

// The calling block's record; panics "No features registered!" when the block chose no model.
const FennoFeatures& feature();
// Chooses the calling block's record: the first model's unless isNotP5111K is false.
void setModel(bool isNotP5111K);
// Forgets the calling block's choice.
void clearModel();
// The largest rate of the source table, samples per second (10).
int32_t maxSampleRate();

// Announces the 25 sources to the manager; the block's later points go to its raw-data timer, which
// stamps them with its clock and forwards them to the manager.
void registerRawDataSources(int32_t managerPid, int32_t timerPid);
void unregisterRawDataSources();
// One point of the source (0 to 24, else panic "FennoDefinition, invalid raw data source"): the value in
// the source's counts, rounded. Nothing is sent from a block without registered sources. timeBaseTick:
// the point marks one tick (100 ms, the fastest source's interval) of the block's raw-data time base,
// which the timer counts before it stamps it; the left stage's control tick is that time base.
void sendRawValue(uint16_t source, double value, bool timeBaseTick);
// One point per value on consecutive sources from firstSource, in one signal.
void sendRawValues(uint16_t firstSource, std::initializer_list<double> values, bool timeBaseTick);

// The value rounded to decimals (0 to 7, clamped) as a fixed-point number; its fraction carries the
// sign, so that -0.5 stays negative.
FixedPoint toFixedPoint(double value, int32_t decimals);
// The magnitude of percent, at most 100, as a 16-bit PWM value.
int percentToPwm(double percent);
// Sends a message of the group and command with a copy of the length bytes to the simulated boards
// through the CAN-slave proxy.
void sendSlaveMessage(int32_t proxyPid, uint8_t group, uint8_t command, const uint8_t* data, uint8_t length);
}  // namespace FennoDefinitions
