#pragma once

#include <atomic>
#include <cstdint>

#include "AppProcess.h"

class IntervalTimer;
class TraceScope;
class SyncSignal;
class TotabSignal;

// The process "LEDHandler" of a dynamic core: the owner of the core's status LED. The LED shows one of
// four states (0 off, 1 green, 2 yellow, 3 red). The handler plays the start-up, identify and blink
// sequences on it in 500 ms steps, takes the state wished by the event controller's internal events 24
// to 27 (event 28 starts or stops blinking), answers the LED commands and switches the auxiliary LEDs.
// Where a state goes is the business of the implementation of the core type: the module's LED (type 4),
// a bus slave's LED (type 6), or nowhere (types 7 and 8, this class itself).
//
// Runs on its own thread; any thread may read the mode; switchAuxLed runs on the caller's thread.
class LEDHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t STEP_MS = 500;

    static constexpr int32_t MODE_IDLE = 0;
    static constexpr int32_t MODE_STARTUP = 1;
    static constexpr int32_t MODE_IDENTIFY = 2;
    static constexpr int32_t MODE_BLINK = 3;

    static constexpr int32_t EVENT_FIRST_STATE = 24;
    static constexpr int32_t EVENT_LAST_STATE = 27;
    static constexpr int32_t EVENT_BLINK = 28;
    static constexpr int32_t TRIGGER_SEQUENCE_DONE = 84;
    static constexpr int32_t TRIGGER_BLINK_ON = 404;
    static constexpr int32_t TRIGGER_BLINK_OFF = 405;

    static constexpr int32_t TOKEN_BLINK = 15100;
    static constexpr int32_t TOKEN_COLOR = 15101;
    static constexpr int32_t TOKEN_LED = 15102;
    static constexpr int32_t TOKEN_IDN = 15103;
    static constexpr int32_t TOKEN_IDN_SYNC = 15104;
    static constexpr int32_t TOKEN_COLOR_QUERY = 15105;

    // The handler of the calling block's core type: type 4 and 6 their implementation, 7 and 8 the plain
    // handler; "Core type not allowed" and none for any other. A type-4 handler takes the auxiliary LEDs.
    static LEDHandler* create();
    // Sends the switch request to the handler that has the auxiliary LEDs; nothing when there is none.
    static void switchAuxLed(int32_t index, int32_t state, int32_t width);

    ~LEDHandler() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    int32_t getMode() const { return mode; }

protected:
    LEDHandler();

    // The core's wish for the LED state (0..3).
    virtual void setState(int32_t state);
    // Shows the current state when no sequence runs.
    virtual void showCurrent();
    // Puts a state on the LED now.
    virtual void show(int32_t state);
    // The implementation's part of an INIT phase, before the common one.
    virtual void initPhase(InitSignal& signal);
    // A signal of the implementation's own; false leaves it to the common handling.
    virtual bool handleOwnSignal(SigBase* signal);

    // The trace scope "LEDHandler" of every handler.
    static TraceScope& traceScope();
    // Starts the start-up sequence; only while the handler is still in its first mode.
    void startStartup();
    bool sequenceRunning() const { return mode != MODE_IDLE; }

private:
    void identify(SyncSignal* sync);
    void startBlinking();
    void step();
    void stepStartup(uint8_t n);
    void stepIdentify(uint8_t n);
    void stepBlink(uint8_t n);
    void showAndRestart(int32_t state);
    void restartTimer();
    void endSequence();
    void releasePendingSync();
    void handleCommand(TotabSignal* signal);
    void registerCommandsAndRules(const InitSignal& signal);

    IntervalTimer* timer = nullptr;
    uint8_t stepCount = 0;
    SyncSignal* pendingSync = nullptr;
    std::atomic<int32_t> mode{MODE_STARTUP};
    bool stopBlinkRequest = false;
};
