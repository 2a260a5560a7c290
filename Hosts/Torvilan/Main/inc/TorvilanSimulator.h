#pragma once

#include <cstdint>
#include <memory>

#include "CanSlaveSimulatorBase.h"
#include "SimulatedValveDrive.h"

class SimulatedSlaveADC;

// The driver electronics of the solvent and valve module: answers the application messages of the
// diagnostic converter (group 6), the solvent selection valve (128), the purge pump (129) and the two
// rotary valves (130, 131) in place of the hardware. The light (132) and every other group get no answer
// here. Multi-byte fields are big-endian.
//
// Made by the host's main in INIT phase 2 and handed to the block's CanSlaveSimulator, on whose thread
// alone it runs; the pump's waits block that thread.
class TorvilanSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP_SSV = 128;
    static constexpr uint8_t GROUP_PUMP = 129;
    static constexpr uint8_t GROUP_VALVE1 = 130;
    static constexpr uint8_t GROUP_VALVE2 = 131;
    static constexpr uint8_t GROUP_LIGHT = 132;
    static constexpr uint32_t PUMP_INIT_MS = 3000;
    static constexpr int64_t PUMP_MOVE_FACTOR = 30000000;

    TorvilanSimulator();
    ~TorvilanSimulator() override;

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;

private:
    void ssvMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void pumpMessage(uint8_t command, const uint8_t* data, uint8_t length);

    std::unique_ptr<SimulatedSlaveADC> adc;
    const SimulatedValveDrive valves{SimulatedValveDrive::QueryAnswer::ONE_BYTE, "TorvilanSimulator: "};
};
