#pragma once

#include <cstdint>
#include <string>

class RunnableObject;
class SigConsumer;

// One timer of a timer client. It counts the ticks of its client's time base: every `ticks` ticks it
// expires and hands a TimeOverSignal to its process, until its repetitions are used up. Its address is
// the timer's handle. Used only on the thread of its client's process.
class IntervalTimer
{
public:
    // ticks = time / timeBase (timeBase above 0); repetition -1 repeats without end, 0 never runs.
    IntervalTimer(uint32_t time, uint32_t cookie, int32_t repetition, RunnableObject* process,
                  SigConsumer* consumer, int32_t pid, int32_t timeBase);
    virtual ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    // One tick: counts down and, at an expiry, routes a TimeOverSignal to the process at once, on the
    // calling thread. Answers 1 when the timer is to be removed, else 0.
    int tick();
    // How many coming ticks change nothing but this timer's count: all while it is stopped, none while it
    // is to be removed.
    uint32_t sparableTicks() const;

    void kill();
    void stop();
    // Runs on from the count where it stopped, unless the timer is to be removed.
    void resume();

    std::string toString() const;

    bool isRunning() const { return running; }
    bool isKillMe() const { return killMe; }
    uint32_t getNow() const { return now; }
    uint32_t getTicks() const { return ticks; }
    int32_t getRepetition() const { return repetition; }
    uint32_t getTimeOverCount() const { return timeOverCount; }

private:
    bool running;
    bool killMe;
    uint32_t now;
    uint32_t ticks;
    uint32_t time;
    uint32_t cookie;
    int32_t repetition;
    // The consumer as given, for the text only; the signal names it by its handle, which names none
    // once the consumer is gone, so that a destroyed consumer is never called.
    SigConsumer* consumer;
    uint32_t consumerHandle;
    int32_t pid;
    RunnableObject* process;
    uint32_t timeOverCount;
};
