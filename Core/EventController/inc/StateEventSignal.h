#pragma once

#include <cstdint>

#include "EventSignal.h"

// The state event of a machine's current state, sent on request for one command-unit socket: the event
// command unit process hands it to that socket's unit only. Sent within the program only.
class StateEventSignal : public EventSignal
{
    TYPED_OBJECT(StateEventSignal)

public:
    StateEventSignal();
    StateEventSignal(uint32_t socketId, int32_t type, int32_t number, int32_t parameter);
    ~StateEventSignal() override;

    uint32_t getSocketId() const { return socketId; }

private:
    uint32_t socketId = 0;
};
