#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "RunnableObject.h"
#include "TimerService.h"

class SigConsumer;
class TickAllowance;

// The one process that turns the 4 ms beat of the time-base interrupt (counts of its fast semaphore)
// into the ticks of the five time bases 20, 100, 200, 500 and 1000 ms. Timer clients register with the
// service of their time base while they hold timers; each tick of a base sends every client registered
// for it a TickSignal. A beat that the server takes late is not lost: the counts wait in the semaphore
// and are worked off back to back. Its handlers run on its own process's thread; any thread may register
// and unregister clients. While the server waits for its next beat with nothing queued, the time-base
// interrupt may take that beat on its own thread, acting as the server (beatInPlace): the beat then
// costs one thread wake-up instead of two. Beats run one at a time, in order, either way. And while no
// service with clients is due, the time-base interrupt may let the beats pass without waking
// (quietBeats) and take them on waking; a client registering or a dump request wakes it at once, and a
// beat taken late ticks no client that registered after the beat was due.
class TimerServer : public RunnableObject
{
public:
    // Creates the process (stopped), gives it a fast semaphore with count 0 and becomes the
    // program-wide instance.
    TimerServer(const char* name, int priority, uint32_t stackSize);
    // Kills the process if it still runs and clears the program-wide instance.
    ~TimerServer() override;

    void onThreadStart() override;
    // Takes one beat after the other until a kill request arrives.
    void run() override;
    void onThreadEnd() override;

    // Starts the server's process.
    void start();

    // Registers client (of the process pid) with the service of timeBase; any time base but 20, 100,
    // 200, 500 and 1000 ms panics and answers false. With an allowance the service queues the ticks it
    // allows without waking the client.
    bool regService(SigConsumer* client, int32_t timeBase, int32_t pid, TickAllowance* allowance = nullptr);
    // Removes every registration of client from the service of timeBase; the number removed (0 for an
    // unknown time base).
    int deregService(SigConsumer* client, int32_t timeBase);

    // Wakes the process that lets quiet beats pass, if one does: something is due for the server (null),
    // or a client joined the service joined, which ticks on a beat of the stretch.
    void wakeQuietWaiter(const TimerService* joined);
    // Writes the state text as one forced trace line.
    void dumpState();
    // "TimerServer State", a line feed and the texts of the five services.
    std::string toString();

    int32_t getPid() const { return pid; }
    // Beats handled, counting the quiet beats that are due and not yet taken.
    uint32_t getTickCounter() const;

    // The one server; null before it is made and after it is gone.
    static TimerServer* getInstance();
    // Takes one beat of the server of pid on the calling thread, acting as the server, when that server
    // waits for its next beat and has neither a queued signal (a beat of a quiet stretch is taken ahead of
    // one) nor a beat still to take, and the caller is a process; false (nothing done) otherwise, and the
    // beat goes to the server's fast semaphore as usual.
    static bool beatInPlace(int32_t pid);
    // The number of coming beats, the first due at nextDue (a value of Clock::MonotonicCounter), on which
    // no service with clients is due, at most QUIET_HORIZON, when the server of pid waits for its beat
    // and has neither a queued signal nor a beat still to take; 0 otherwise. The calling process lets
    // them pass and takes them in place later; until then a registration or a dump request wakes it
    // (InterruptProcess::wakeProcess).
    static uint32_t quietBeats(int32_t pid, uint64_t nextDue);

    // The most beats one answer of quietBeats lets pass: a server without clients still beats each
    // second.
    static constexpr uint32_t QUIET_HORIZON = 250;

private:
    static constexpr int SERVICE_COUNT = 5;

    // The service of timeBase; null when there is none.
    TimerService* findService(int32_t timeBase);
    // One beat: the services due on it tick. Under beatLock.
    void beat();
    // The answer of quietBeats for this server; under beatLock.
    uint32_t countQuietBeats(uint64_t nextDue);
    // Whether beat is one of the quiet stretch's.
    bool isQuiet(uint32_t beat) const;

    // The beats let pass by the last answer of quietBeats: tick counter + 1 .. + count, the first due at
    // firstDue; kept until the next answer replaces it.
    struct QuietStretch
    {
        uint32_t from = 0;
        uint32_t count = 0;
        uint64_t firstDue = 0;
        // When beat from + n is due (n from 1 to count), and whether it is one of them.
        uint64_t dueOf(uint32_t beat) const;
        bool holds(uint32_t beat) const { return beat - from - 1 < count; }
        // Whether service ticks on one of them.
        bool ticks(const TimerService& service) const;
    };

    TimerService services[SERVICE_COUNT];
    int32_t pid;
    // Held while a beat or a signal of the server is handled, on whichever thread.
    std::mutex beatLock;
    // beatLock: the server's thread waits for its next beat.
    bool waitingForBeat = false;
    // Beats handled; written under beatLock.
    std::atomic<uint32_t> tickCounter;
    // Guards the quiet stretch and the process to wake; taken after beatLock where both are held.
    mutable std::mutex quietLock;
    QuietStretch quiet;
    int32_t quietWaiter = -1;
    // The waiter is counting its stretch.
    bool counting = false;
};
