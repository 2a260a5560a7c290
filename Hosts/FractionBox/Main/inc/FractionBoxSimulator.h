#pragma once

#include "CanSlaveSimulatorBase.h"

#include <cstdint>
#include <memory>

class SimulatedSlaveADC;

// The electronics of the fraction box in place of its firmware: the diagnostic converter (group 6), the
// ready poll of the leak sensor (128), the outlet valve with its timed flush (129) and the delay sensor's
// sample stream (130). Numbers are big-endian. A message of the wrong length comes over the bus: it is
// traced and dropped.
//
// Made by the host's main in INIT phase 2 and handed to the block's CanSlaveSimulator, on whose thread
// alone it runs.
class FractionBoxSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP_READY = 128;
    static constexpr uint8_t GROUP_VALVE = 129;
    static constexpr uint8_t GROUP_DELAY_SENSOR = 130;
    static constexpr uint8_t SAMPLES_PER_TICK = 5;
    static constexpr uint32_t SAMPLE_BASE = 19900;
    static constexpr uint32_t SAMPLE_SPREAD = 200;

    FractionBoxSimulator();
    ~FractionBoxSimulator() override;

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;
    void tick() override;

private:
    void readyMessage(uint8_t command, uint8_t length);
    void valveMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void delaySensorMessage(uint8_t command, uint8_t length);
    // The next number of the sample noise, 0 to 32767.
    uint32_t nextNoise();

    std::unique_ptr<SimulatedSlaveADC> adc;
    bool streaming = false;
    // 100-ms ticks left of the timed flush; 0 when none runs. The request's seconds times ten may exceed
    // 32 bits.
    uint64_t countdown = 0;
    uint32_t noiseState = 1;
};
