#pragma once

#include "RotaryValveMode.h"

// The mode of a valve not yet taken into service: position commands only move the bookkeeping (set and
// actual position change at once and the position event goes out), only the raw encoder moves of the
// service command reach the drive, and no pressure-limit cluster takes part. The valve geometry read from
// the tag is loaded here.
class RotaryValveModeDummy : public RotaryValveMode
{
public:
    RotaryValveModeDummy(const std::string& valveName, uint8_t canGroup, const EventIds& ids,
                         PressureLimitTable* pressureTable);
    ~RotaryValveModeDummy() override;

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

    // The geometry of the mounted valve; reset puts positions and paths back to 1 (another valve).
    void setValveGeometry(const std::map<uint8_t, uint8_t>& positions, const std::map<uint8_t, uint8_t>& remote,
                          int16_t offset, int16_t step, bool reset);

private:
    // Moves the bookkeeping to position p; nothing goes to the drive.
    void setValvePosition(uint8_t p);
};
