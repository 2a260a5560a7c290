#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Switches the bus power on (1) or off (0); the router sends it to the process that drives the power.
//
// Threads: owned by one process at a time.
class VeltoPowerSig : public SigBase
{
    TYPED_OBJECT(VeltoPowerSig)

public:
    VeltoPowerSig();
    explicit VeltoPowerSig(uint8_t on);
    ~VeltoPowerSig() override;

    bool IsOn() const { return on != 0; }

private:
    uint8_t on;
};
