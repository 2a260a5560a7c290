#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "RunnableObject.h"
#include "TimerService.h"

class SigConsumer;

// The one process that turns the 4 ms beat of the time-base interrupt (counts of its fast semaphore)
// into the ticks of the five time bases 20, 100, 200, 500 and 1000 ms. Timer clients register with the
// service of their time base while they hold timers; each tick of a base sends every client registered
// for it a TickSignal. A beat that the server takes late is not lost: the counts wait in the semaphore
// and are worked off back to back. Its handlers run on its own process's thread; any thread may register
// and unregister clients. While the server waits for its next beat with nothing queued, the time-base
// interrupt may take that beat on its own thread, acting as the server (beatInPlace): the beat then
// costs one thread wake-up instead of two. Beats run one at a time, in order, either way.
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
    // 200, 500 and 1000 ms panics and answers false.
    bool regService(SigConsumer* client, int32_t timeBase, int32_t pid);
    // Removes every registration of client from the service of timeBase; the number removed (0 for an
    // unknown time base).
    int deregService(SigConsumer* client, int32_t timeBase);

    // Writes the state text as one forced trace line.
    void dumpState();
    // "TimerServer State", a line feed and the texts of the five services.
    std::string toString();

    int32_t getPid() const { return pid; }
    uint32_t getTickCounter() const { return tickCounter; }

    // The one server; null before it is made and after it is gone.
    static TimerServer* getInstance();
    // Takes one beat of the server of pid on the calling thread, acting as the server, when that server
    // waits for its next beat and has neither a queued signal nor a beat still to take, and the caller is a
    // process; false (nothing done) otherwise, and the beat goes to the server's fast semaphore as usual.
    static bool beatInPlace(int32_t pid);

private:
    static constexpr int SERVICE_COUNT = 5;

    // The service of timeBase; null when there is none.
    TimerService* findService(int32_t timeBase);
    // One beat: the services due on it tick.
    void beat();

    TimerService services[SERVICE_COUNT];
    int32_t pid;
    // Held while a beat or a signal of the server is handled, on whichever thread.
    std::mutex beatLock;
    // beatLock: the server's thread waits for its next beat.
    bool waitingForBeat = false;
    // Beats handled; written by the server's thread only.
    std::atomic<uint32_t> tickCounter;
};
