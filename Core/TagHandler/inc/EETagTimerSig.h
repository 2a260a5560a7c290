#pragma once

#include "SigBase.h"

// Tells an EEPROM tag driver that a driver's timer ran out: the driver's timer hook runs. Only the thread that holds it touches it.
class EETagTimerSig : public SigBase
{
    TYPED_OBJECT(EETagTimerSig)

public:
    EETagTimerSig();
    ~EETagTimerSig() override;
};
