#pragma once

#include <cstdint>
#include <string>

class EventSignal;
class InitSignal;
class QTNCanSignal;
class QTNHardwareSignal;
class QTNInstructionSignal;
class QTNSkipCanSignal;
class TimeOverSignal;

// One remote start/stop line inside the line process: everything that concerns the line (its level in
// the line word, commands, events of the event controller, bus reports of other modules) reaches its pin,
// which drives the line, raises triggers and syncs and reports its own activity to the other modules.
// Every handler takes the signal and deletes it. All operations run on the line process's thread.
class QTNPin
{
public:
    QTNPin(const char* name, int32_t pin);
    virtual ~QTNPin();
    QTNPin(const QTNPin&) = delete;
    QTNPin& operator=(const QTNPin&) = delete;

    // INIT phase 1 finds "AnaChannelRouter" and "RunTimer"; a missing one panics.
    virtual void initPhase(InitSignal& signal);
    virtual void deinitPhase(int32_t phase);
    virtual void onTimer(TimeOverSignal* signal) = 0;
    virtual void onSkipCan(QTNSkipCanSignal* signal) = 0;
    virtual void onCan(QTNCanSignal* signal) = 0;
    virtual void onInstruction(QTNInstructionSignal* signal) = 0;
    virtual void onHardware(QTNHardwareSignal* signal) = 0;
    virtual void onEvent(EventSignal* signal) = 0;

    const std::string& getName() const { return name; }
    int32_t getPin() const { return pin; }

    // The pulse length of the pulses that events and bus reports start (program-wide, set by "REMD").
    static uint16_t pulseLength();
    static void setPulseLength(uint16_t length);

protected:
    // Sends the line code to the router, which carries it over the bus.
    void sendCan(int32_t code) const;
    void sendRemoteStart() const;
    // "Block <id>" and text, then the pin number when text ends in a space.
    std::string blockText(const char* text) const;

private:
    const std::string name;
    const int32_t pin;
    int32_t routerPid = -1;
    int32_t runTimerPid = -1;
};
