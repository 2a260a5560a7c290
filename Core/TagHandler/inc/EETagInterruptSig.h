#pragma once

#include "SigBase.h"

// Tells an EEPROM tag driver that an interrupt of a driver's bus: the driver's interrupt hook runs. Only the thread that holds it touches it.
class EETagInterruptSig : public SigBase
{
    TYPED_OBJECT(EETagInterruptSig)

public:
    EETagInterruptSig();
    ~EETagInterruptSig() override;
};
