#pragma once

#include <cstdint>

#include "SigBase.h"

// A new duty (percent, 0 to 100) of one fan (0 left, 1 right, 2 power supply), sent by "FennoFan" to
// "FennoPower".
class FennoFanDataSig : public SigBase
{
    TYPED_OBJECT(FennoFanDataSig)

public:
    FennoFanDataSig();
    FennoFanDataSig(uint8_t fan, uint8_t duty);
    ~FennoFanDataSig() override;

    uint8_t fan = 0;
    uint8_t duty = 0;
};
