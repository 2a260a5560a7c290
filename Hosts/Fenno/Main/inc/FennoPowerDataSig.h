#pragma once

#include "SigBase.h"

// The average electrical power (W) of one Peltier stage, sent by the stage to "FennoPower" once per temperature sample.
class FennoPowerDataSig : public SigBase
{
    TYPED_OBJECT(FennoPowerDataSig)

public:
    FennoPowerDataSig();
    explicit FennoPowerDataSig(double power);
    ~FennoPowerDataSig() override;

    double power = 0;
};
