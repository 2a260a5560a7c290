#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "CanSlaveSimulatorBase.h"

class SimulatedSlaveADC;

// The electronics of the active splitter in place of its firmware: the diagnostic converter (group 6),
// the splitter valve's drive (128), which moves, switches between two encoder positions and reports an
// error once one is simulated, and the ready poll (129). Numbers are big-endian but for the drive's
// error code, which is little-endian. A message of the wrong length comes over the bus: it is traced and
// dropped.
//
// The debug-shell function "ActiveSplitterSimulateError(Int16 ErrorCode)" hands its code to the last
// simulator made that still exists; the next tick reports it.
//
// Made by the host's main in INIT phase 2 and handed to the block's CanSlaveSimulator, on whose thread
// alone it runs, but for the error code, which the shell's thread sets.
class ActiveSplitterSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP_DRIVE = 128;
    static constexpr uint8_t GROUP_READY = 129;
    static constexpr uint8_t DRIVE_MOVE = 1;
    static constexpr uint8_t DRIVE_SWITCH = 2;
    static constexpr uint8_t DRIVE_STOP = 3;
    static constexpr uint8_t DRIVE_ERROR = 4;

    ActiveSplitterSimulator();
    ~ActiveSplitterSimulator() override;

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;
    void tick() override;

    // The error the next tick reports; any thread.
    void simulateError(int16_t code) { pendingError.store(code); }

private:
    void driveMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void readyMessage(uint8_t command, uint8_t length);

    std::unique_ptr<SimulatedSlaveADC> adc;
    bool switching = false;
    uint16_t halfCycle = 0;
    uint16_t firstEncoder = 0;
    uint16_t secondEncoder = 0;
    std::atomic<int16_t> pendingError{0};
};
