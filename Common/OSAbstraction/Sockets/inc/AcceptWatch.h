#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

class SigBase;

// Watches the listening socket of a server on a thread of its own and sends the server process a new
// signal of the server's choice whenever a client is waiting, so that the server accepts it at once
// instead of at its next accept poll. After each signal it waits until the server has looked (Rearm)
// before it watches again, so that one waiting client makes one signal. The server's process makes,
// rearms and destroys it.
class AcceptWatch
{
public:
    // Makes the signal that tells the server a client is waiting.
    using SignalMaker = SigBase* (*)();

    AcceptWatch(int32_t listenSocket, int32_t serverPid, SignalMaker makeSignal);
    // Stops the watch thread and waits for its end; the socket stays open.
    ~AcceptWatch();
    AcceptWatch(const AcceptWatch&) = delete;
    AcceptWatch& operator=(const AcceptWatch&) = delete;

    // The server has accepted, or found nobody waiting: the watch looks again.
    void Rearm();

private:
    void watch(std::stop_token stop);

    const int32_t listenSocket;
    const int32_t serverPid;
    const SignalMaker makeSignal;
    std::mutex mutex;
    std::condition_variable_any rearmed;
    bool armed = true;  // mutex
    std::jthread thread;
};
