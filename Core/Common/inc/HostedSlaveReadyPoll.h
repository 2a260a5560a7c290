#pragma once

#include <cstdint>
#include <functional>

class CanSlaveAppDataSig;
class IntervalTimer;
class SigBase;

// The ready poll of a hosted slave's main process: from the slave's connection on it asks the slave
// every second (its ready group, command 0, no data) until an answer's first data byte is not 0; then it
// stops and calls its owner back, once. An answer without data, or with more data bytes than the owner
// takes, comes from the bus: it is traced with the owner's line and changes nothing.
//
// Threads: part of its owner's process; every call on that process's thread.
class HostedSlaveReadyPoll
{
public:
    static constexpr uint32_t POLL_MS = 1000;
    static constexpr uint8_t POLL_COMMAND = 0;

    static constexpr uint8_t ANY_LENGTH = UINT8_MAX;

    // group: the slave's ready group; cookie: that of the poll timer's expiries, apart from the owner's
    // other timers; refusal: the trace line of an answer refused; onReady: called at the first ready
    // answer; maximumBytes: the most data bytes an answer may carry.
    HostedSlaveReadyPoll(uint8_t group, uint32_t cookie, const char* refusal, std::function<void()> onReady,
                         uint8_t maximumBytes = ANY_LENGTH);

    // Registers owner with the CAN-slave proxy as the client of the ready group; the polls go to proxy.
    void registerWith(int32_t proxy, int32_t owner);
    // Takes and frees the poll's own signals: the slave's connection, from which on it polls (a second
    // connection keeps the one timer), its timer's expiries and the answers of its group; answers false
    // for any other signal, which stays the caller's.
    bool take(SigBase* signal);
    // Ends the polling (DEINIT).
    void stop();
    bool polling() const { return timer != nullptr; }

private:
    void start();
    void onAnswer(const CanSlaveAppDataSig& answer);

    const uint8_t group;
    const uint32_t cookie;
    const char* const refusal;
    const std::function<void()> onReady;
    const uint8_t maximumBytes;
    int32_t proxyPid = -1;
    IntervalTimer* timer = nullptr;
};
