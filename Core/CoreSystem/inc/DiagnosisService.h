#pragma once

// The diagnosis ADC and PWM objects of the static main (PWM channel set-up and start included), which
// the diagnosis provides; created when the static main is built and deleted with it.
// Slot: ServiceSlot<DiagnosisService>. Called by the static main, on the thread that builds and destroys
// it or on its own process's thread.
class DiagnosisService
{
public:
    virtual void create() = 0;
    virtual void destroy() = 0;

protected:
    ~DiagnosisService() = default;
};
