#pragma once

#include "RotaryValveMode.h"
#include "SignalHandle.h"

class RemoteTorvilanCommandSig;

// The mode of a valve of the solvent cube while a partner module holds it through the cube's remote
// service: only the partner moves the valve, with its INIT and SWITCH commands, each answered once the
// drive has answered. The host's position commands, time-table values and run notifications only keep
// the books; no pressure-limit cluster brackets the switches and nothing of the valve goes to the event
// controller.
class RotaryValveModeTorv : public RotaryValveMode
{
public:
    // Takes over from the previous mode, which must have no job queued; the valve counts as not
    // initialised, so that the next normal mode initialises the drive again.
    explicit RotaryValveModeTorv(const RotaryValveMode& previous);
    ~RotaryValveModeTorv() override;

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
    void receiveRemoteTorvilanCommandSig(RemoteTorvilanCommandSig* signal) override;
    void receiveCanSlaveValveSignal(CanSlaveValveSignal* signal) override;
    void receivePositionClusterClientSignal(PositionClusterClientSignal* signal) override;
    void receivePositionClusterSignal(PositionClusterServerSignal* signal) override;

private:
    // Answers the held command with the code.
    void answer(uint16_t code);

    // The partner's command whose drive job is under way.
    SignalHandle<RemoteTorvilanCommandSig> pendingCommand;
};
