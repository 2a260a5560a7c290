#pragma once

#include <cstdint>

#include "SigBase.h"

// An event for the controllers: a type character ('E' error, 'S' state, 'V' value, 'F', or any other),
// a number and one parameter, the controller it concerns (0: all, or all but it when excluded) and a
// delivery mode. Code that raises an event calls sendEvent, which hands it to the event controller's
// installed handler; sending the signal stamps it with the time and, for a state event, the analysis
// stamp.
//
// Any process may raise events; the handlers are installed once during start, before events are raised.
class EventSignal : public SigBase
{
    TYPED_OBJECT(EventSignal)

public:
    static constexpr uint32_t CLASS_ID = 57;

    using SendEventHandler = uint8_t (*)(int32_t type, int32_t number, int32_t parameter, int32_t target,
                                         int32_t mode, bool exclude);
    using SendSignalHandler = void (*)(EventSignal* signal);
    using StampProvider = uint16_t (*)();
    using TargetLookup = int32_t (*)(int32_t block);

    EventSignal();
    EventSignal(int32_t type, int32_t number, int32_t parameter, int32_t target, bool excludeTarget);
    ~EventSignal() override;

    // Stamps time and analysis stamp, then sends to pid.
    void Send(int32_t pid) override;
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    // The event type (getType is the signal class accessor).
    int32_t getEventType() const { return type; }
    char getTypeChar() const { return static_cast<char>(type); }
    int32_t getEventId() const { return number; }
    int32_t getParameter() const { return parameter; }
    uint32_t getTime() const { return time; }
    uint16_t getSubSecond() const { return subSecond; }
    int32_t getTarget() const { return target; }
    bool isTargetExcluded() const { return excludeTarget != 0; }
    int32_t getMode() const { return mode; }
    void setType(int32_t value) { type = value; }
    void setParameter(int32_t value) { parameter = value; }
    void setMode(int32_t value) { mode = value; }

    bool isForController(int32_t controllerId) const;

    static void setSendEventHandlers(SendEventHandler eventHandler, SendSignalHandler signalHandler);
    static void setStampProvider(StampProvider provider);
    // The event targets of the blocks (0: a block without one), installed by the event controller.
    static void setTargetLookup(TargetLookup lookup);
    // Calls the installed handler with the values unchanged; without one the event is lost with a warning
    // and the answer is 0.
    static uint8_t sendEvent(int32_t type, int32_t number, int32_t parameter, int32_t target, int32_t mode,
                             bool exclude);
    // Hands a built signal to the installed handler; without one the signal is freed with a warning.
    static void send(EventSignal* signal);
    // Sends a built signal to the event target of the block; false, with the signal freed, when the
    // block has none (or no lookup is installed).
    static bool sendToBlock(EventSignal* signal, int32_t block);

private:
    int32_t type = 'x';
    int32_t number = 0;
    int32_t parameter = 0;
    uint32_t time = 0;
    uint16_t subSecond = 0;
    int32_t target = 0;
    uint8_t excludeTarget = 0;
    int32_t mode = 0;
};
