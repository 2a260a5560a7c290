#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ActionClockSignal;
class IntervalTimer;

namespace Cosy
{
class Action;

// One clock of the clock manager: a count of 100 ms ticks, driven by a periodic timer of the manager's
// process while it runs, and the actions pending on it in the order they were added. Values given to
// and read from a clock are hundredths of a second; a clock counts ticks (hundredths / 10, truncated).
// Lives in the clock manager's process.
class Clock
{
public:
    // The tick period in ms.
    static constexpr uint32_t TICK_MS = 100;

    // The ids of the clocks of list elements (0 .. 0xFFFF) and of the lists' own clocks (bits 16 to 30
    // not all 0); no other id is used by the sequencer.
    static bool isCosyRange(int32_t id);
    static bool isListRange(int32_t id);

    // A stopped clock at value (hundredths).
    Clock(int32_t id, int32_t value);
    // Kills the timer and deletes the actions (held requests are answered as discarded).
    virtual ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Starts the clock's timer (timer id = clock id) unless it runs. Timers tick on a grid shared by
    // every timer of the time base, so the first tick is a one-shot timer of two periods: it expires on
    // the second grid tick after the start, at least one full period later. The periodic timer that
    // then takes over keeps every later tick one period after the one before.
    void start();
    // Kills the timer; WCLK actions are answered as discarded, AT and PER are due again at their time.
    void stop();
    // One tick of the clock's timer: every action due is handled, in insertion order. The first tick
    // after a start sets the periodic timer.
    void tick();
    void addAt(int32_t time, int32_t sync, int32_t anaStamp, bool absolute);
    void addPer(int32_t period, int32_t sync, int32_t anaStamp);
    void removePer(int32_t period, int32_t sync);
    // The clock answers request (taken over) when the time has come, or at once.
    void addWclk(int32_t time, int32_t sync, int32_t anaStamp, bool absolute, ActionClockSignal* request);
    // "COSY-CLOCK[         7], time=..., startValue=..., STARTED" and one line per action.
    void dump(std::string& out) const;

    // Sets ticks and start value from a value in hundredths; the timer and the actions stay.
    void setValue(int32_t value);
    // The time in hundredths (ticks × 10).
    int32_t getTime() const { return ticks * 10; }
    int32_t getTicks() const { return ticks; }
    int32_t getId() const { return id; }
    bool isRunning() const { return running; }
    // Whether the expiry came from the clock's running timer: expiries of an earlier timer of the
    // same clock id never count.
    bool isCurrentTimer(const IntervalTimer* expired) const { return running && expired == timer; }

private:
    // Traces the action count after an add.
    void traceCount() const;
    void killTimer();

    std::vector<std::unique_ptr<Action>> actions;
    int32_t ticks;
    int32_t startValue;
    const int32_t id;
    bool running = false;
    // The running timer is the one-shot timer of the first tick.
    bool firstTickDue = false;
    IntervalTimer* timer = nullptr;
};
}  // namespace Cosy
