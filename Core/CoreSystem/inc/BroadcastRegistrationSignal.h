#pragma once

#include <cstdint>

#include "SigBase.h"

// Asks the Broadcast process of the block to add the sender to a group (REG) or to remove it (DEREG).
// Only the thread that holds it touches it: its maker until it is sent, then its receiver.
class BroadcastRegistrationSignal : public SigBase
{
    TYPED_OBJECT(BroadcastRegistrationSignal)

public:
    // A registration (REG) for the group, begin signals sent the ordinary way.
    explicit BroadcastRegistrationSignal(int32_t group);

    bool isRegister() const { return reg; }
    void setRegister(bool value) { reg = value; }
    // Whether the member gets its begin signals as fast signals.
    bool isFast() const { return fast; }
    void setFast(bool value) { fast = value; }
    int32_t getGroup() const { return group; }

private:
    bool reg;
    bool fast;
    int32_t group;
};
