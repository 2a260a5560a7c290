#pragma once

#include "SigBase.h"

// The interrupt of an RF tag reader, registered with the RF tag signals by its name. It carries nothing,
// and the tag handler neither sends nor handles it.
class RFTagInterruptSig : public SigBase
{
    TYPED_OBJECT(RFTagInterruptSig)

public:
    RFTagInterruptSig();
    ~RFTagInterruptSig() override;
};
