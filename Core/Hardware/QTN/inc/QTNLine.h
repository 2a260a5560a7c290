#pragma once

#include "QTNLineState.h"
#include "QTNPin.h"

class IntervalTimer;
class TraceScope;

// A static line (ready, shutdown, peak detected): held low while one of its reasons asks for it (unless
// forced released); while this module holds it, its bus report is repeated every 2000 ms, and a report
// received from another module holds the line until 5000 ms after the last one.
class QTNLine : public QTNPin
{
public:
    static constexpr uint32_t CAN_REPEAT_MS = 2000;
    static constexpr uint32_t CAN_RECEIVE_MS = 5000;
    static constexpr uint32_t LINE_CHECK_MS = 200;
    enum TimerKind : uint32_t
    {
        TIMER_CAN_REPEAT = 1,
        TIMER_CAN_RECEIVE = 2,
        TIMER_LINE_CHECK = 3,
    };

    // The trace scope "QTNLine" of the line and its line state, shared by their source files (a scope
    // name stands for one scope only).
    static TraceScope& traceScope();

    QTNLine(const char* name, int32_t pin);
    ~QTNLine() override;

    void configure(uint16_t lineMask, int32_t lineCode, int32_t lowTrigger, int32_t highTrigger, int32_t internalOn,
                   int32_t internalOff, int32_t forceOn, int32_t forceOff, DiagBuffer* buffer);
    void setSkipCan(bool flag);
    void setSyncs(int32_t low, int32_t high);
    void sendSync(bool high) const;

    void deinitPhase(int32_t phase) override;
    void onTimer(TimeOverSignal* signal) override;
    void onSkipCan(QTNSkipCanSignal* signal) override;
    void onCan(QTNCanSignal* signal) override;
    void onInstruction(QTNInstructionSignal* signal) override;
    void onHardware(QTNHardwareSignal* signal) override;
    void onEvent(EventSignal* signal) override;

    // The line state's means: pull (true) or release the line, raise the high or low trigger, switch the
    // repeated bus report on or off, start the check of the line 200 ms after a release.
    void drive(bool pull) const;
    void sendTrigger(bool high) const;
    void canTransmission(bool on);
    void startLineCheck();

    const QTNLineState& getState() const { return state; }
    int32_t getLowSync() const { return lowSync; }
    int32_t getHighSync() const { return highSync; }

private:
    IntervalTimer* startTimer(TimerKind kind, uint32_t ms, int32_t repetition) const;
    static void kill(IntervalTimer*& timer);

    uint16_t lineMask = 0;
    int32_t lineCode = 0;
    int32_t highTrigger = 0;
    int32_t lowTrigger = 0;
    int32_t internalOn = 0;
    int32_t internalOff = 0;
    int32_t forceOn = 0;
    int32_t forceOff = 0;
    int32_t highSync = 0;
    int32_t lowSync = 0;
    bool canTransmitting = false;
    bool canReceived = false;
    IntervalTimer* repeatTimer = nullptr;
    IntervalTimer* receiveTimer = nullptr;
    IntervalTimer* checkTimer = nullptr;
    bool skipCan = false;
    QTNLineState state;
};
