#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// One connected controller as the command handler knows it: its id and connection, its time-out, its
// sockets (the first three are its control sockets) and the heartbeat words. The words `ticks` and
// `heartbeatDue` are reset by the sockets in the dispatcher's process and counted by the heartbeat
// timer in the handler's process, so they are atomics; every other field belongs to the handler.
class ControllerRecord
{
public:
    static constexpr uint16_t NO_SOCKET = 0xFFFC;
    static constexpr uint16_t DEFAULT_TIMEOUT = 100;

    ControllerRecord(int32_t cid, int32_t source, uint8_t node);

    std::atomic<uint16_t>& ticks() { return ticksWord; }
    std::atomic<uint16_t>& heartbeatDue() { return heartbeatDueWord; }
    int32_t getCid() const { return cid; }
    int32_t getSource() const { return source; }
    uint8_t getNode() const { return node; }
    void setNode(uint8_t value) { node = value; }
    bool isDisconnected() const { return disconnected; }
    void setDisconnected() { disconnected = true; }
    uint16_t getTimeout() const { return timeout; }
    void setTimeout(uint16_t value) { timeout = value; }
    bool getScrambling() const { return scrambling; }
    void setScrambling(bool value) { scrambling = value; }

    const std::vector<uint16_t>& getSockets() const { return sockets; }
    void addSocket(uint16_t number) { sockets.push_back(number); }
    // Removes the first equal entry; false when there is none.
    bool removeSocket(uint16_t number);
    size_t socketCount() const { return sockets.size(); }
    uint16_t configSocket() const { return socketAt(0); }
    uint16_t eventSocket() const { return socketAt(1); }
    uint16_t openSocket() const { return socketAt(2); }

    std::string describe() const;

private:
    // The control sockets exist only once all three are there.
    uint16_t socketAt(size_t index) const { return sockets.size() < 3 ? NO_SOCKET : sockets[index]; }

    std::atomic<uint16_t> ticksWord{0};
    std::atomic<uint16_t> heartbeatDueWord{0};
    int32_t cid;
    int32_t source;
    uint8_t node;
    bool disconnected = false;
    uint16_t timeout = DEFAULT_TIMEOUT;
    std::vector<uint16_t> sockets;
    bool scrambling = false;
};
