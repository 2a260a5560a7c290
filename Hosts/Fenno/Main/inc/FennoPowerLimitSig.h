#pragma once

#include "SigBase.h"

// The power (W) a Peltier stage may draw, sent by "FennoPower" to each stage; an immediate limit makes a
// stage above it cut its duty at once.
class FennoPowerLimitSig : public SigBase
{
    TYPED_OBJECT(FennoPowerLimitSig)

public:
    FennoPowerLimitSig();
    FennoPowerLimitSig(double limit, bool immediate);
    ~FennoPowerLimitSig() override;

    double limit = 0;
    bool immediate = false;
};
