#pragma once

#include <atomic>
#include <cstdint>

#include "AppProcess.h"

// The process "LEDHandler" of a dynamic core: the owner of the core's status LED. The LED shows one of
// four states (0 off, 1 green, 2 yellow, 3 red); the event controller's internal events 24 to 27 select
// them and event 28 starts (parameter not 0) or stops blinking. Without a light to drive yet, the
// handler keeps and traces what it is told.
//
// Runs on its own thread; any thread may read the state.
class LEDHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t EVENT_FIRST_STATE = 24;
    static constexpr int32_t EVENT_LAST_STATE = 27;
    static constexpr int32_t EVENT_BLINK = 28;

    // The handler of the calling block's core type (4, 6, 7 or 8); "Core type not allowed" and none
    // for any other.
    static LEDHandler* create();
    ~LEDHandler() override;

    void sigHandler(SigBase* signal) override;

    int32_t getState() const { return state; }
    bool isBlinking() const { return blinking; }

private:
    LEDHandler();
    void setState(int32_t newState);

    std::atomic<int32_t> state{0};
    std::atomic<bool> blinking{false};
};
