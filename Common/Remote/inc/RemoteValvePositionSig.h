#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The event of the services "ValvePath", "ValvePath1" and "ValvePath2" with which valves coordinate a
// switch: an RS_EV_ event and a valve position of 8 bits. Only the process that holds the signal
// touches it.
class RemoteValvePositionSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteValvePositionSig)

public:
    RemoteValvePositionSig();

    // event (4 bytes), position (4 bytes).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t getEvent() const { return event; }
    void setEvent(int32_t value) { event = value; }
    uint8_t getPosition() const { return static_cast<uint8_t>(position); }
    // Keeps the low eight bits.
    void setPosition(int32_t value) { position = value & 0xFF; }

    // The name of the event number; "RS_EV_UNKNOWN" for a number without one.
    static const char* eventName(int32_t event);

private:
    int32_t event = 0;
    int32_t position = 0;
};
