#pragma once

#include <cstdint>
#include <memory>

#include "CanSlaveSimulatorBase.h"
#include "SimulatedValveDrive.h"

class SimulatedSlaveADC;

// The electronics of the universal valve: answers the messages of the diagnostic converter (group 6),
// of the rotary valve's drive (130) and the ready poll (131) in place of the hardware. Multi-byte fields
// are big-endian. The converter's readings never change.
//
// Made by the host's main in INIT phase 2 and handed to the block's CanSlaveSimulator, on whose thread
// alone it runs.
class UniversalValveSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP_VALVE = 130;
    static constexpr uint8_t GROUP_READY = 131;

    UniversalValveSimulator();
    ~UniversalValveSimulator() override;

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;

private:
    void readyMessage(uint8_t command, uint8_t length);

    std::unique_ptr<SimulatedSlaveADC> adc;
    const SimulatedValveDrive valve{SimulatedValveDrive::QueryAnswer::MARKED_ECHO, ""};
};
