#pragma once

#include "AppTInt.h"
#include "DiagADCInterface.h"
#include "DiagADCUnit.h"

#include <map>
#include <memory>

// Diagnostic converter channels of FPGA converter units, the process "DiagADC": every 100 ms (unless
// the owner triggers) it starts a conversion in every unit, and the interrupt handler on unit 7 takes
// the results of the first unit whose results are ready. Units are registered until INIT phase 4.
//
// Its tick and handlers run on its own thread, the interrupt handler on the requesting one; any process
// reads the channels.
class DiagADCActive : public AppTInt, public DiagADCInterface
{
public:
    static constexpr uint32_t PERIOD_MS = 100;
    static constexpr uint32_t CONTROL_ADDRESS = 0x4000007A;
    static constexpr uint8_t INTERRUPT_SOURCE = 2;
    static constexpr int32_t INTERRUPT_UNIT = 7;

    DiagADCActive(uint8_t count, uint32_t dataAddress, bool externalTrigger);
    ~DiagADCActive() override;

    bool isChannel(uint8_t channel) const override { return channel < channelCount; }
    uint16_t readChannel(uint8_t channel) const override;
    // "DiagADC: Too late for unit registration" after INIT phase 4, "unexpected access size" for another
    // size than 2.
    void registerUnit(uint8_t count, uint32_t dataAddress, uint8_t accessSize, uint32_t controlAddress,
                      uint8_t interruptSource) override;
    void trigger() override;
    void tick() override;

    // INIT phase 4: closes the registration and installs the units' interrupt handlers.
    void closeRegistration();
    // DEINIT phase 3: removes them.
    void removeHandlers();
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    // The interrupt: the first unit with its results ready takes them.
    static int handleInterrupt();

    bool registrationOpen = true;
    uint8_t channelCount;
    bool externalTrigger;
    std::map<uint8_t, std::unique_ptr<DiagADCUnit>> units;
};
