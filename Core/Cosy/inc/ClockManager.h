#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AppProcess.h"

class ActionClockSignal;
class ClearSig;
class TimeOverSignal;
class TotabSignal;

namespace Cosy
{
class Clock;
}  // namespace Cosy

// The block's clock manager "ClockManager": it owns every clock of the block (the lists' own clocks
// and the numbered clocks of the clock elements) and is the only place where they change. Lists and
// elements reach it by signals only; it answers wall-clock requests and time queries by returning
// them, and sends the syncs of the actions due. The abort's begin deletes the numbered clocks only.
//
// The manager enters itself for its block at construction; its handlers run on its own thread.
class ClockManager final : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 19;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_NOT_ACCEPTED = 909;
    // The error event of an action on a clock that does not exist.
    static constexpr int32_t ERROR_UNKNOWN_CLOCK = 306;

    ClockManager();
    // Deletes every clock; leaves the block's entry.
    ~ClockManager() override;

    void sigHandler(SigBase* signal) override;
    // INIT phase 1 sets the time base of the clocks' timers.
    void DefaultInitHandler(InitSignal* signal) override;
    // DEINIT phase 5 deletes every clock.
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

    // The clock manager of the calling block; 0 when it has none.
    static int32_t getClockManagerPid();

    // Starts the clock at value (hundredths), making it when unknown: true when it was made.
    bool startClock(int32_t id, int32_t value);
    // Sets a known clock to value, keeping whether it runs: false for an unknown id.
    bool setClock(int32_t id, int32_t value);
    bool stopClock(int32_t id);
    // The clock's time in hundredths; 0 for an unknown id.
    int32_t getTime(int32_t id) const;
    void deleteAllClocks();
    // "Clocks # <n>" and every clock's lines, in id order.
    void dump(std::string& out) const;

private:
    void onTimeOver(TimeOverSignal* signal);
    void onCommand(TotabSignal* command);
    void onClear(ClearSig* signal);
    void handleAction(ActionClockSignal* signal);
    Cosy::Clock* findClock(int32_t id) const;

    struct UnsignedOrder
    {
        bool operator()(int32_t left, int32_t right) const
        {
            return static_cast<uint32_t>(left) < static_cast<uint32_t>(right);
        }
    };

    // The block the manager is entered for.
    const int32_t block;
    std::map<int32_t, std::unique_ptr<Cosy::Clock>, UnsignedOrder> clocks;
};
