#pragma once

#include <cstdint>
#include <string>

class DeInitSignal;
class EventSignal;
class InitSignal;
class TotabSignal;

// One leak sensor of a LeakSensorProcess, which owns it once it is registered at a slot (0..7), sends it
// the INIT and DEINIT phases, the events and the commands of its slot, and evaluates it every 100 ms once
// it has handled INIT phase 6. The concrete sensors say how a leak is detected.
//
// Used on the thread of its process.
class LeakSensor
{
public:
    virtual ~LeakSensor();

    // Phase 1 looks the processes of the sensors up (not quietly), then the phase hooks; phase 6 marks
    // the sensor started.
    virtual void initHandler(InitSignal& signal);
    virtual void deInitHandler(DeInitSignal& signal);
    // A command of the sensor's slot; the base answers 503, not acknowledged.
    virtual void handleTotabSignal(TotabSignal* signal);
    virtual void handleEvent(EventSignal& signal);
    virtual void initPhase1(InitSignal& signal);
    virtual void initPhase2(InitSignal& signal);
    virtual void initPhase3(InitSignal& signal);
    virtual void initPhase4(InitSignal& signal);
    virtual void initPhase5(InitSignal& signal);
    virtual void initPhase6(InitSignal& signal);
    // Whether the sensor reports a leak or a fault.
    virtual bool evaluate() = 0;

    int32_t getIndex() const { return index; }
    void setIndex(int32_t slot) { index = slot; }
    const std::string& getName() const { return name; }
    void setName(const std::string& text) { name = text; }
    bool getLastLeak() const { return lastLeak; }
    void setLastLeak(bool leak) { lastLeak = leak; }
    bool isStarted() const { return started; }

protected:
    LeakSensor();

    int32_t rawDataTimerPid = -1;
    int32_t rawDataManagerPid = -1;
    int32_t parserPid = -1;
    int32_t eventControllerPid = -1;

private:
    int32_t index = 0;
    std::string name;
    bool lastLeak = false;
    bool started = false;
};
