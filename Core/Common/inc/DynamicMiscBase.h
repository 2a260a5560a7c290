#pragma once

#include <cstdint>

#include "AppProcess.h"

class GPFunctionSignal;

// The housekeeping process "DynamicMiscBase" of every dynamic core (core types 3 to 8). It takes the
// module time and distributes it: a time set through it raises the time event and goes on to the
// static core's "StaticMiscBase", which sets the clock.
//
// Runs on its own thread; the program-wide counts of these processes change only while cores are
// built and ended, one core at a time.
class DynamicMiscBase : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // Functions of the GPFunctionSignal it takes; the value is the calendar time in seconds.
    static constexpr int32_t FUNCTION_SET_TIME = 1;
    static constexpr int32_t FUNCTION_DISTRIBUTE_TIME = 2;
    // The function with which the time goes on to "StaticMiscBase".
    static constexpr int32_t FUNCTION_STATIC_TIME = 4;
    // The value event (class 'V') that a new time raises, with the time as parameter.
    static constexpr int32_t EVENT_NEW_TIME = 170;

    // A core type outside 3 to 8 panics "Unexpected core type".
    explicit DynamicMiscBase(int32_t coreType);
    ~DynamicMiscBase() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the pids of "MoccaMessageHandler", "StaticMiscMain" and "StaticMiscBase".
    void DefaultInitHandler(InitSignal* signal) override;

    // This process's place among all DynamicMiscBase processes made in the program, from 1.
    uint8_t getInstance() const { return instance; }
    // 0 while not known.
    int32_t getStaticMiscBasePid() const { return staticMiscBasePid; }
    // Existing processes of module cores (types 3 and 4), and of all cores.
    static uint8_t moduleCoreCount();
    static uint8_t allCount();

private:
    void handleFunction(GPFunctionSignal* signal);
    void distributeTime(int32_t time);

    int32_t coreType;
    uint8_t instance = 0;
    int32_t moccaMessageHandlerPid = 0;
    int32_t staticMiscBasePid = 0;
    int32_t staticMiscMainPid = -1;
};
