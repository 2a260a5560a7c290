#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Mutex.h"

// A diagnostic counter: a named record of counted values, each with the second value that was set
// when it was added. Until the diagnosis collects them, the counter keeps its latest values itself.
// The process that owns it adds; any thread may read.
class DiagCounter
{
public:
    // Values kept; the oldest go first.
    static constexpr size_t MAX_VALUES = 1000;

    struct Value
    {
        int32_t value;
        int32_t second;

        bool operator==(const Value&) const = default;
    };

    DiagCounter(const std::string& name, int32_t kind, int32_t history);
    ~DiagCounter();
    DiagCounter(const DiagCounter&) = delete;
    DiagCounter& operator=(const DiagCounter&) = delete;

    void add(int32_t value);
    // The second value of the values added from now on.
    void setSecondValue(int32_t value);

    const std::string& getName() const { return name; }
    int32_t getKind() const { return kind; }
    int32_t getHistory() const { return history; }
    // The values kept, oldest first.
    std::vector<Value> getValues() const;

private:
    std::string name;
    int32_t kind;
    int32_t history;
    mutable Mutex mutex;
    int32_t second GUARDED_BY(mutex) = 0;
    std::deque<Value> values GUARDED_BY(mutex);
};
