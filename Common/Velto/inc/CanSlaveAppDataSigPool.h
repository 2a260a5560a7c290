#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CanSlaveAppDataSig;

// A client's messages to its CAN slave without an allocation each: every signal sent carries the client
// as its client pid, so that the bus's network management hands it back once its bytes are on their
// way; a signal back is kept and carries one of the next messages. When none is in hand (all on their
// way, or freed by a proxy whose slave is not connected) a new one is made, so that no message is lost;
// the pool never keeps more than its size.
//
// Threads: part of its client's process; every call on that process's thread.
class CanSlaveAppDataSigPool
{
public:
    explicit CanSlaveAppDataSigPool(size_t size);
    // Frees the signals in hand; those on their way end where they are.
    ~CanSlaveAppDataSigPool();
    CanSlaveAppDataSigPool(const CanSlaveAppDataSigPool&) = delete;
    CanSlaveAppDataSigPool& operator=(const CanSlaveAppDataSigPool&) = delete;

    // Sends the message of the group and command with a copy of the length bytes to the proxy.
    void send(int32_t proxyPid, uint8_t group, uint8_t command, const uint8_t* data, uint8_t length);
    // Keeps a signal of the calling process that came back from the bus (still bound for the slave) and
    // answers true; answers false for any other, a message from the slave, which stays the caller's.
    bool takeBack(CanSlaveAppDataSig* signal);

    size_t inHand() const { return idle.size(); }

private:
    size_t size;
    std::vector<CanSlaveAppDataSig*> idle;
};
