#pragma once

#include "SigBase.h"

// The column thermostat's effective setpoints (°C, -274 for none), whether each zone follows the remote
// temperature and whether the zones are controlled separately; sent by "FennoSetpoint" to the device
// processes of its block at every change.
class FennoSetpointSig : public SigBase
{
    TYPED_OBJECT(FennoSetpointSig)

public:
    FennoSetpointSig();
    FennoSetpointSig(double left, double right, bool leftRemote, bool rightRemote, bool separated);
    ~FennoSetpointSig() override;

    double left = 25.0;
    double right = 25.0;
    bool leftRemote = false;
    bool rightRemote = false;
    bool separated = false;
};
