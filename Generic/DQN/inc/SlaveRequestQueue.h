#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

// The link of one GPIO handler's slave pins to their CAN slave through the process "CanSlaveProxy".
// Requests the slave answers with an input-level message (level queries, edge reporting switched on)
// wait in one first-in first-out queue so that at most one answer is awaited, the head's; a request to
// switch edge reporting off is not answered and is only sent. Other messages (output levels, pulses)
// go at once.
//
// Used on the connector process's thread only; each handler has its own.
class SlaveRequestQueue
{
public:
    static constexpr uint8_t PULSE = 0;
    static constexpr uint8_t SET_OUTPUT = 1;
    static constexpr uint8_t QUERY_LEVEL = 2;
    static constexpr uint8_t EDGE_REPORTING = 3;
    // The edge-reporting argument that switches it off.
    static constexpr uint8_t SWITCH_OFF = 1;

    SlaveRequestQueue(uint8_t group, int32_t proxyPid) : group(group), proxyPid(proxyPid) {}

    // A message that needs no answer, sent at once.
    void sendDirect(uint8_t command, std::initializer_list<uint8_t> data) const;
    // A level query or an edge-reporting switch for pin, sent when no answer is awaited, else queued.
    void request(uint8_t command, uint8_t pin, uint8_t argument);
    // The slave has answered: the head goes and the next requests are sent. False when no answer was
    // awaited, which changes nothing.
    bool answered();
    bool awaitsAnswer() const { return !queue.empty(); }
    void clear() { queue.clear(); }

private:
    struct Request
    {
        uint8_t command;
        uint8_t pin;
        uint8_t argument;
        bool answered() const { return command != EDGE_REPORTING || argument != SWITCH_OFF; }
    };

    // Sends from the head on until a request that is answered heads the queue.
    void sendHead();

    uint8_t group;
    int32_t proxyPid;
    std::deque<Request> queue;
};
