#pragma once

#include <memory>

#include "QTNPin.h"

class DiagBuffer;
class DiagCycleTime;

// A pulse line (prepare, start, stop, start request): starts pulses on its pulse register and recognises
// the begin and end of the pulses anybody makes; it raises its trigger and reports to the other modules
// once per pulse, and never reports back a pulse that another module reported.
class QTNPulse : public QTNPin
{
public:
    enum Source : int32_t
    {
        SOURCE_CAN = 0,
        SOURCE_EVENT = 1,
        SOURCE_INSTRUCTION = 2,
        SOURCE_NONE = 3,
    };

    QTNPulse(const char* name, int32_t pin);
    ~QTNPulse() override;

    void configure(uint32_t pulseRegister, int32_t lineCode, int32_t trigger, DiagBuffer* buffer);
    // DEINIT phase 5 takes the block's diagnostic buffer away: later pulses are not logged.
    void deinitPhase(int32_t phase) override;

    void onTimer(TimeOverSignal* signal) override;
    void onSkipCan(QTNSkipCanSignal* signal) override;
    void onCan(QTNCanSignal* signal) override;
    void onInstruction(QTNInstructionSignal* signal) override;
    void onHardware(QTNHardwareSignal* signal) override;
    void onEvent(EventSignal* signal) override;

    // Starts a pulse of length; false (and nothing started or changed) for a length the block's driver
    // starts no pulse with.
    bool pullHardware(uint16_t length, Source source);

    bool isPulled() const { return pulled; }
    bool isInPulse() const { return inPulse; }

private:
    // The trigger and, with report, the report of the begin of a pulse.
    void announce(bool report);

    uint32_t pulseRegister = 0;
    int32_t lineCode = 7;
    int32_t trigger = 0;
    DiagBuffer* buffer = nullptr;
    std::unique_ptr<DiagCycleTime> cycleTime;
    bool inPulse = false;
    bool pulled = false;
    bool fromCan = false;
    bool skipCan = false;
    Source pullSource = SOURCE_NONE;
};
