#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The interrupt trace ring: 1000 preallocated slots of {sequence number, text of at most 99
// characters}, filled by TraceRawMessage from any context without lock or allocation, read out by
// the trace command "ibuf", oldest first. Any thread may fill it; the trace command reads it on its own
// thread.
class TraceIntBuffer
{
public:
    static constexpr uint32_t SLOT_COUNT = 1000;
    static constexpr uint32_t TEXT_LENGTH = 99;

    static TraceIntBuffer& instance();

    void push(const char* text);
    // One "%lu <text>\n" per filled slot, oldest first.
    std::string readOut() const;
    // Empties the ring (slots, push count and sequence counter back to 0).
    void clear();

private:
    struct Slot
    {
        std::atomic<uint32_t> sequence;
        char text[TEXT_LENGTH + 1];
    };

    TraceIntBuffer();

    Slot slots[SLOT_COUNT];
    std::atomic<uint32_t> pushCount;
    std::atomic<uint32_t> sequenceCounter;
};
