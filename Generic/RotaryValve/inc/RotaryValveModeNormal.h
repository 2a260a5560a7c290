#pragma once

#include "RotaryValveMode.h"

// The mode of normal operation, locally locked or not: it initialises the valve drive, drives every
// position change through the job queue and the pressure-limit cluster, and keeps the state
// UNINITIALIZED / RESET / ERROR / READY. Only READY takes new target positions.
class RotaryValveModeNormal : public RotaryValveMode
{
public:
    // Takes up normal service from the previous mode, which must have no job queued.
    explicit RotaryValveModeNormal(const RotaryValveMode& previous);
    ~RotaryValveModeNormal() override;

    uint16_t receiveHomePos(int8_t position, SyncSignal* sync) override;
    uint16_t receiveHomePath(uint8_t path, SyncSignal* sync) override;
    void receiveTimeTableCommand(int8_t position) override;
    uint16_t receiveTildeCommand(int16_t encoder) override;
    void receivePressureForPosition(TotabSignal& command) override;
    bool setPathMap(const std::map<uint8_t, uint8_t>& map) override;
    void setPathUsage(uint8_t flag) override;
    void receiveInternalEvent(int32_t id) override;
    void startAnalysis(int8_t position) override;
    void startRun(int8_t position) override;
    void stopRun(int8_t position) override;
    void stopAnalysis(int8_t position) override;
    void receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error) override;

private:
    void sendValveInit();
    // Queues the switch to p when READY; otherwise, and for a position the valve has not, sends nothing
    // and completes sync at once.
    void sendValvePosition(uint8_t p, SyncSignal* sync);
    void sendRestLimit();
    // The position the host asked for: by path or directly.
    uint8_t commandedPosition() const;
    void onSwitchReply(uint16_t encoder, uint16_t error);
    void onInitReply(uint16_t error);
};
