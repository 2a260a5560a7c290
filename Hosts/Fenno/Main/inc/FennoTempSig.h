#pragma once

#include "SigBase.h"

// The column thermostat's measured values once a second: ambient, zone and heat-sink temperatures (°C)
// and the zones' drift (K/min); sent by "FennoTemp" to the device processes of its block.
class FennoTempSig : public SigBase
{
    TYPED_OBJECT(FennoTempSig)

public:
    FennoTempSig();
    ~FennoTempSig() override;

    double ambient = 0;
    double left = 0;
    double right = 0;
    double leftHeatsink = 0;
    double rightHeatsink = 0;
    double leftDrift = 0;
    double rightDrift = 0;
};
