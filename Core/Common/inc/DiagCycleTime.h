#pragma once

#include <cstdint>
#include <memory>

// What a cycle-time handle does with its calls: sends them to the block's diagnosis process, or nothing.
class DiagCycleTimeBase
{
public:
    virtual ~DiagCycleTimeBase() = default;
    virtual void enter(const char* name, int32_t value) = 0;
    virtual void clear() = 0;
};

// A handle for cycle-time marks: each entry is "name, value" in the block's one cycle-time buffer
// "CYTI", which the block's diagnosis process keeps. A block without a diagnosis process when the handle
// is built makes every call do nothing. Used by the process that built it.
class DiagCycleTime
{
public:
    DiagCycleTime();
    virtual ~DiagCycleTime();
    DiagCycleTime(const DiagCycleTime&) = delete;
    DiagCycleTime& operator=(const DiagCycleTime&) = delete;

    void enter(const char* name, int32_t value) { implementation->enter(name, value); }
    // Discards every entry of the block's cycle-time buffer.
    void clear() { implementation->clear(); }

private:
    std::unique_ptr<DiagCycleTimeBase> implementation;
};
