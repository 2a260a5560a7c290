#pragma once

#include "AcquisitionChannelClient.h"

#include <cstdint>

class RawDataPointSignal;
class RawDataTimeStamp;

// The robot's supply voltages and its fraction valve's delay sensor, on acquisition channels 4 (the
// sensor every 25 ms) and 5 (its fast value every 5 ms): each cycle it pushes the sensor's converter
// reading (channel 66) and, when the module collects the channel, keeps it and reads the robot, board and
// driver supplies (channels 35, 36 and 32) in volts. The supplies are trace points "Robot-Power",
// "Board-Power" and "Driver-Power" of the block's trace-signal probe while the monitor lives.
//
// fill runs in the control cycle's process, consume and the points on the module's thread; the values
// travel between them only in the channel signal.
class RobotPowerMonitor : public AcquisitionChannelClient
{
public:
    static constexpr int32_t DELAY_SENSOR_CHANNEL = 4;
    static constexpr int32_t FAST_DELAY_SENSOR_CHANNEL = 5;
    static constexpr uint16_t DELAY_SENSOR_SOURCE = 4017;
    static constexpr uint16_t FAST_DELAY_SENSOR_SOURCE = 4018;
    static constexpr uint8_t DELAY_SENSOR_ADC = 66;

    RobotPowerMonitor();
    virtual ~RobotPowerMonitor();
    RobotPowerMonitor(const RobotPowerMonitor&) = delete;
    RobotPowerMonitor& operator=(const RobotPowerMonitor&) = delete;

    void fill(AcquisitionChannelSignal* signal) override;
    // Channel 4 the sensor's value, any other its fast value (one more than the reading); then the
    // supplies.
    void consume(AcquisitionChannelSignal* signal) override;
    // The point of the channel: 4017 the sensor's value on channel 4, 4018 the fast value on any other.
    void addPoint(int32_t channel, RawDataPointSignal& points, const RawDataTimeStamp& stamp) const;

    int32_t getDelaySensor() const { return delaySensor; }
    int32_t getFastDelaySensor() const { return fastDelaySensor; }
    const double& getRobotPower() const { return robotPower; }
    const double& getBoardPower() const { return boardPower; }
    const double& getDriverPower() const { return driverPower; }

private:
    int32_t delaySensor = 0;
    int32_t fastDelaySensor = 0;
    double robotPower = 0;
    double boardPower = 0;
    double driverPower = 0;
};
