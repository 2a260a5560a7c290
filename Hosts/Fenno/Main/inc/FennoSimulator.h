#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "CanSlaveSimulatorBase.h"

// The electronics of the column thermostat in place of its boards: the diagnostic converter (group 6),
// the fan controller (128), the sensor board (129), the two Peltier power stages (130 left, 131 right)
// and the column-switching valve drive (132). Each zone's temperature moves at the rate its Peltier
// command sets (or drifts towards the 25 °C ambient while its stage is off); once a second the sensor
// board and the fan controller report, with a little noise on the sensors. Numbers are big-endian. A
// message of a wrong length comes over the bus: it is traced and dropped.
//
// Made by the host's main in INIT phase 2 and handed to the block's CanSlaveSimulator, on whose thread
// alone it runs (its tick every 100 ms).
class FennoSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP_ADC = 6;
    static constexpr uint8_t GROUP_FANS = 128;
    static constexpr uint8_t GROUP_SENSORS = 129;
    static constexpr uint8_t GROUP_LEFT_PELTIER = 130;
    static constexpr uint8_t GROUP_RIGHT_PELTIER = 131;
    static constexpr uint8_t GROUP_VALVE = 132;
    static constexpr double AMBIENT = 25.0;
    static constexpr double LOWEST = -5.0;
    static constexpr double HIGHEST = 115.0;
    static constexpr int32_t TICKS_PER_SECOND = 10;

    FennoSimulator();
    ~FennoSimulator() override;

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;
    void tick() override;

    double zoneTemperature(int zone) const { return zones[zone].temperature; }
    uint16_t adcChannel(uint8_t channel) const { return adc[channel]; }

private:
    struct Zone
    {
        double temperature = AMBIENT;
        // K per minute.
        double rate = 0;
        bool on = false;
    };

    void adcMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void fanMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void sensorMessage(uint8_t command);
    void peltierMessage(int zone, uint8_t group, uint8_t command, const uint8_t* data, uint8_t length);
    void valveMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void moveZone(Zone& zone) const;
    void sendSensors();
    void sendFans();
    // The next number of the sensor noise, 0 to 32767.
    uint32_t nextNoise();

    int32_t tickCounter = 0;
    std::set<uint8_t> channels;
    std::array<uint16_t, 16> adc = {};
    bool sensorStreaming = false;
    bool fanStreaming = false;
    std::array<uint16_t, 3> fans = {};
    std::array<Zone, 2> zones;
    int32_t valveCountdown = 0;
    uint16_t valvePosition = 0;
    uint32_t noiseState = 1;
};
