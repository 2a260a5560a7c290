#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "AppProcess.h"
#include "Parking.h"

class DiagBuffer;
class ListSignal;
class ParkadeSignal;
class TotabSignal;

// The peak-parking process "Parkade" of a valve host: it takes the parking commands, keeps the parking
// path and the park and repeat decks, follows the run timer and tells the valves registered for a deck
// which position to switch to. Its listings "PARK:PATH", "PARK:SNIP", "PARK:REPT" and "PARK:*", its
// diagnostic buffers "PARK" (accepted paths) and "PAPA" (applied positions).
//
// One process, started by the host main, which ends and deletes it. All its state belongs to its own
// thread: commands, listings, run-timer notifications and the valves' signals reach it as signals.
class Parkade : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 18;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t TOKEN_BASE = 18000;
    static constexpr int32_t COMMAND_COUNT = 19;
    static constexpr int32_t REPLY_NO_PATH = 680;
    static constexpr int32_t REPLY_CRC_MISMATCH = 683;

    Parkade();
    ~Parkade() override;

    void sigHandler(SigBase* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void handleCommand(TotabSignal& command);
    int32_t runMotionCommand(int32_t token);
    void acceptWithCrc(int32_t crc);
    void applyPosition(const ParkPosition& record);
    void sendToValve(const ParkPosition& record);
    void sendBothCurrent();
    void sendFirstFlagged();
    void handleRegistration(ParkadeSignal* signal);
    void handleList(ListSignal& list);

    Parking parking;
    int32_t pathEntryCount = 0;
    bool parkingEnabled = false;
    std::unique_ptr<DiagBuffer> pathBuffer;
    std::unique_ptr<DiagBuffer> positionBuffer;
    // The registered valves' pids by deck key; -1 is every deck.
    std::map<int32_t, int32_t> valveRegistrations;
};
