#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DiagKinds.h"

// What a counter handle does with its calls: sends them to the block's diagnosis process, or nothing.
class DiagCounterBase
{
public:
    virtual ~DiagCounterBase() = default;
    virtual void setReceiver(int32_t pid) = 0;
    virtual void add(int32_t n) = 0;
    virtual void presetTotal(int32_t n) = 0;
    virtual void presetValue(int32_t n) = 0;
    virtual void setLimit(int32_t n) = 0;
};

// A diagnostic counter of the block's diagnosis process: a current value compared with a limit, and a
// total, kept in the storage of its kind. The handle keeps nothing itself: a block without a diagnosis
// process when the handle is built makes every call do nothing. Used by the process that built it.
class DiagCounter
{
public:
    // history lines of (value, total) before each preset (0: none); eventNumber raised at the limit
    // (0: none); a cookie (0: none) makes every change answer its owner with a CounterReplySignal;
    // tagName, tagItem and tagInterval place a TAG counter.
    DiagCounter(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
                const std::string& tagName, const std::string& tagItem, int32_t tagInterval);
    // A counter without event, cookie or tag.
    DiagCounter(const std::string& name, int32_t kind, int32_t history)
        : DiagCounter(name, kind, history, 0, 0, {}, {}, 1)
    {
    }
    virtual ~DiagCounter();
    DiagCounter(const DiagCounter&) = delete;
    DiagCounter& operator=(const DiagCounter&) = delete;

    // Adds n to the value and the total; an add of 0 only makes a counter with a cookie report.
    void add(int32_t n) { implementation->add(n); }
    void presetTotal(int32_t n) { implementation->presetTotal(n); }
    void presetValue(int32_t n) { implementation->presetValue(n); }
    // 0: no limit.
    void setLimit(int32_t n) { implementation->setLimit(n); }
    void setReceiver(int32_t pid) { implementation->setReceiver(pid); }

    const std::string& getName() const { return name; }

private:
    std::string name;
    std::unique_ptr<DiagCounterBase> implementation;
};
