#pragma once

#include <cstdint>

struct QueueElement;

// Posting of queue elements, the one path of every form of send to a receive queue.
class SignalDelivery
{
public:
    // Writes destination and sender (0: the caller) into the element and appends it to the queue of a
    // live destination; an element that cannot be delivered is freed with its signal, without report.
    // Without wake, a receiver that waits is not woken: it takes the element once something else wakes
    // it.
    static void Post(QueueElement* element, int32_t destination, int32_t sender, bool wake = true);
};
