#pragma once

#include "AppTInt.h"
#include "DiagADCInterface.h"

#include <atomic>
#include <cstdint>
#include <set>

class CanSlaveAppDataSig;

// Diagnostic converter channels of a hosted bus slave, the process "DiagADC" of the slave's core: on
// connection it tells the slave which channels it wants (group 6, command 0, a 32-bit mask high byte
// first); once acknowledged it asks every 100 ms (unless the owner triggers) for their values
// (command 1), which come back as big-endian 16-bit words in channel order. A message of another length
// or command is traced and dropped: it comes from the bus.
//
// Its tick and handlers run on its own thread; any process reads the channels (the last values).
class DiagADCSlave : public AppTInt, public DiagADCInterface
{
public:
    static constexpr uint32_t PERIOD_MS = 100;
    static constexpr uint8_t GROUP = 6;
    static constexpr uint8_t CHANNEL_LIMIT = 32;

    DiagADCSlave(const std::set<uint8_t>& channels, bool externalTrigger);
    ~DiagADCSlave() override;

    bool isChannel(uint8_t channel) const override { return channels.count(channel) != 0; }
    // "unexpected channel" for a channel outside the set (0).
    uint16_t readChannel(uint8_t channel) const override;
    // "new units not allowed".
    void registerUnit(uint8_t count, uint32_t dataAddress, uint8_t accessSize, uint32_t controlAddress,
                      uint8_t interruptSource) override;
    void trigger() override;
    void tick() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    void takeData(const CanSlaveAppDataSig& data);

    const std::set<uint8_t> channels;
    std::atomic<uint16_t> values[CHANNEL_LIMIT] = {};
    std::atomic<bool> acknowledged{false};
    std::atomic<int32_t> proxyPid{-1};
    const bool externalTrigger;
};
