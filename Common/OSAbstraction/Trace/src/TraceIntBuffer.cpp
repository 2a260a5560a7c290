/*
 * Keeps the latest short trace texts in a fixed ring of slots, which push overwrites in turn and
 * readOut turns into numbered lines, oldest slot first.
 */
#include "TraceIntBuffer.h"

#include <cstdio>
#include <cstring>

TraceIntBuffer& TraceIntBuffer::instance()
{
    static TraceIntBuffer* ring = new TraceIntBuffer();
    return *ring;
}

TraceIntBuffer::TraceIntBuffer() : pushCount(0), sequenceCounter(0)
{
    clear();
}

void TraceIntBuffer::clear()
{
    for (Slot& slot : slots)
    {
        slot.sequence.store(0);
        slot.text[0] = '\0';
    }
    pushCount.store(0);
    sequenceCounter.store(0);
}

void TraceIntBuffer::push(const char* text)
{
    // The count starts at 1, so the first text after clear goes to slot 1, and slot 0 is reached
    // when the count equals SLOT_COUNT.
    const uint32_t count = pushCount.fetch_add(1) + 1;
    Slot& slot = slots[count % SLOT_COUNT];
    std::strncpy(slot.text, text != nullptr ? text : "", TEXT_LENGTH);
    slot.text[TEXT_LENGTH] = '\0';
    slot.sequence.store(sequenceCounter.fetch_add(1) + 1);
}

std::string TraceIntBuffer::readOut() const
{
    std::string out;
    const uint32_t start = (pushCount.load() + 1) % SLOT_COUNT;
    for (uint32_t step = 0; step < SLOT_COUNT; ++step)
    {
        const Slot& slot = slots[(start + step) % SLOT_COUNT];
        const uint32_t sequence = slot.sequence.load();
        // Sequence 0 marks a slot unused since the last clear; empty texts are left out as well.
        if (sequence == 0 || slot.text[0] == '\0')
            continue;
        char number[16];
        std::snprintf(number, sizeof(number), "%lu ", static_cast<unsigned long>(sequence));
        out += number;
        out += slot.text;
        out += '\n';
    }
    return out;
}
