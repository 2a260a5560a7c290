#pragma once

#include <cstdint>

#include "AppProcess.h"

// The least form of a helper process of the sequencer (the counter manager): it takes the
// clears of the sequencer manager and answers each of its commands with 909 (not accepted), so that
// nothing is passed off as done before its service is built. Each kind ends its thread in its own
// destructor, before any part of the object goes.
class CosyServiceProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 19;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_NOT_ACCEPTED = 909;

    explicit CosyServiceProcess(const char* name);

    void sigHandler(SigBase* signal) override;
};

// The block's counter manager, "CounterManager".
class CounterManager final : public CosyServiceProcess
{
public:
    CounterManager() : CosyServiceProcess("CounterManager") {}
    ~CounterManager() override;
};
