#pragma once

#include "RotaryValveMode.h"

// The mode of a valve that a CAN master on another module drives through the valve's CAN-slave valve
// service: the master's init and position commands go through the job queue and the pressure-limit
// cluster as in normal service, and the actual position, the switch results and the state go back to
// the master as events. The host's own position commands and run notifications only keep the books.
class RotaryValveModeCanSlave : public RotaryValveMode
{
public:
    // Switches the master commanded carry flag 0; those the mode starts by itself carry 1.
    static constexpr uint8_t FLAG_MASTER = 0;
    static constexpr uint8_t FLAG_OWN = 1;

    // Takes over from the previous mode, which must be in ERROR or READY with no job queued.
    explicit RotaryValveModeCanSlave(const RotaryValveMode& previous);
    ~RotaryValveModeCanSlave() override;

    uint16_t receiveHomePos(int8_t position, SyncSignal* sync) override;
    uint16_t receiveHomePath(uint8_t path, SyncSignal* sync) override;
    void receiveTimeTableCommand(int8_t position) override;
    uint16_t receiveTildeCommand(int16_t encoder) override;
    void receivePressureForPosition(TotabSignal& command) override;
    void receiveInternalEvent(int32_t id) override;
    void startAnalysis(int8_t position) override;
    void startRun(int8_t position) override;
    void stopRun(int8_t position) override;
    void stopAnalysis(int8_t position) override;
    void receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error) override;
    void receiveCanSlaveValveSignal(CanSlaveValveSignal* signal) override;

private:
    // Stores the state; the master hears of a change between READY and ERROR once it has sent its init.
    void changeState(int32_t newState);
    void sendValveInit();
    void sendValvePosition(uint8_t p, uint8_t flag);
    void sendEvent(int32_t event, int32_t parameter) const;
    void onInitReply(uint16_t error);
    void onSwitchReply(uint16_t encoder, uint16_t error, uint8_t flag);

    bool initByMaster = false;
};
