/*
 * Catches raised events in a static list, by installing handlers in EventSignal on construction
 * and removing them on destruction, so that a test can take and compare them.
 */
#pragma once

#include "EventSignal.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

// Records the events raised through EventSignal::sendEvent while it lives. Any thread may raise events;
// the test reads them.
class DiagEventRecorder
{
public:
    struct Event
    {
        int32_t type;
        int32_t number;
        int32_t parameter;
        int32_t mode;

        bool operator==(const Event&) const = default;
    };

    // Clearing first drops events an earlier recorder left in the shared list. Recorders must not
    // overlap: they share that list, and the first one destroyed removes the handlers for both.
    DiagEventRecorder()
    {
        Clear();
        EventSignal::setSendEventHandlers(&Record, [](EventSignal* signal) { signal->free(); });
    }
    ~DiagEventRecorder() { EventSignal::setSendEventHandlers(nullptr, nullptr); }
    DiagEventRecorder(const DiagEventRecorder&) = delete;
    DiagEventRecorder& operator=(const DiagEventRecorder&) = delete;

    std::vector<Event> Take()
    {
        std::lock_guard<std::mutex> guard(mutex());
        return std::exchange(events(), {});
    }
    void Clear() { (void)Take(); }

private:
    // Static, so it reaches the list and its lock through the static accessors; the fourth and the
    // last argument are not recorded.
    static uint8_t Record(int32_t type, int32_t number, int32_t parameter, int32_t, int32_t mode, bool)
    {
        std::lock_guard<std::mutex> guard(mutex());
        events().push_back({type, number, parameter, mode});
        return 1;
    }
    static std::mutex& mutex()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<Event>& events()
    {
        static std::vector<Event> raised;
        return raised;
    }
};
